// Before anything that formats numbers as it loads.
import './localeGuard';
// The shared styles come first so that a page's own rules, bundled after
// them, win over the shared element looks they refine.
import './styles/theme.css';
import './styles/elements.css';
import './app/layout.css';
import { startApp } from './app/shell';

startApp(document.getElementById('root')!);
