import { render } from 'preact';
import { App } from './app/App';
import './styles/theme.css';
import './styles/elements.css';
import './app/layout.css';

render(<App />, document.getElementById('root')!);
