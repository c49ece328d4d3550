// Whole maps with more nodes than this are drawn by MapCanvas; smaller ones,
// and every centred view, by cytoscape. The end-to-end tests lower it through
// `window.kinloomLargeMapAbove` to try the large map's drawing on a few nodes.
const LARGE_MAP_ABOVE = 1000;

export function isLargeMap(nodes: number): boolean {
  const lowered = (window as { kinloomLargeMapAbove?: unknown }).kinloomLargeMapAbove;
  return nodes > (typeof lowered === 'number' ? lowered : LARGE_MAP_ABOVE);
}
