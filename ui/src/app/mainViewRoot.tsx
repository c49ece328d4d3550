// The main view as the frame puts it up and takes it down: rendered by Preact
// with the busy notice after it. Comes in the main view's chunk.
import { render } from 'preact';
import { BusyIndicator } from './BusyIndicator';
import { MainView } from './MainView';

export function showMainView(root: HTMLElement): void {
  render(
    <>
      <MainView />
      <BusyIndicator />
    </>,
    root,
  );
}

export function hideMainView(root: HTMLElement): void {
  render(null, root);
}
