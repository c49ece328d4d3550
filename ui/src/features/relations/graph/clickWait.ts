// A click on a node recentres only once no second click has come this soon:
// recentring at once would replace the drawing before a double-click.
export const CLICK_WAIT_MS = 300;
