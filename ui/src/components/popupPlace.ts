// Where a popup (a calendar, a chooser's list) goes in the window: below its
// anchor, or above it when the window has no room below; never past an edge.
// Placed in the window, not in the dialog, so a dialog's scrolling body
// cannot cut it off.
const GAP = 4;
const EDGE = 8;

export interface Anchor {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

export function popupPlace(
  anchor: Anchor,
  size: { width: number; height: number },
  view: { width: number; height: number },
  align: 'left' | 'right' = 'right',
): { top: number; left: number } {
  const below = anchor.bottom + GAP;
  const above = anchor.top - GAP - size.height;
  const top =
    below + size.height <= view.height - EDGE || above < EDGE
      ? Math.max(EDGE, Math.min(below, view.height - EDGE - size.height))
      : above;
  const wanted = align === 'right' ? anchor.right - size.width : anchor.left;
  const left = Math.max(EDGE, Math.min(wanted, view.width - EDGE - size.width));
  return { top, left };
}
