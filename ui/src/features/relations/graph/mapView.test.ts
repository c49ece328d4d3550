import { describe, expect, it } from 'vitest';
import { contains, fitRect, MAX_ZOOM, segmentMeets, toScreen, toWorld, visibleRect, zoomAt } from './mapView';

const view = { zoom: 2, x: 100, y: -50 };

describe('large map view', () => {
  it('maps screen and world points both ways', () => {
    const w = toWorld(view, 300, 150);
    expect(w).toEqual({ x: 100, y: 100 });
    expect(toScreen(view, w.x, w.y)).toEqual({ x: 300, y: 150 });
  });

  it('zooms about the pointer, within the zoom limits', () => {
    const zoomed = zoomAt(view, 1.5, 300, 150);
    expect(zoomed.zoom).toBe(3);
    expect(toScreen(zoomed, 100, 100)).toEqual({ x: 300, y: 150 });
    expect(zoomAt(view, 100, 0, 0).zoom).toBe(MAX_ZOOM);
  });

  it('tells the world rectangle in view, with a margin', () => {
    expect(visibleRect(view, 400, 200)).toEqual({ minX: -50, minY: 25, maxX: 150, maxY: 125 });
    expect(visibleRect(view, 400, 200, 20)).toEqual({ minX: -60, minY: 15, maxX: 160, maxY: 135 });
  });

  const rect = { minX: 0, minY: 0, maxX: 100, maxY: 100 };
  it.each([
    ['inside', [10, 10, 20, 20], true],
    ['crossing the whole view', [-50, 50, 150, 50], true],
    ['one end inside', [50, 50, 500, 500], true],
    ['wholly to the left', [-50, 0, -10, 100], false],
    ['wholly below', [0, 120, 100, 300], false],
    ['touching an edge', [100, 20, 140, 20], true],
  ] as const)('culls an edge %s', (_, [ax, ay, bx, by], want) => {
    expect(segmentMeets(rect, ax, ay, bx, by)).toBe(want);
  });

  it('fits a rectangle centred in the canvas, never closer than asked', () => {
    const fitted = fitRect({ minX: -100, minY: 0, maxX: 100, maxY: 50 }, 500, 300, 50, 10);
    expect(fitted.zoom).toBe(2);
    expect(toScreen(fitted, 0, 25)).toEqual({ x: 250, y: 150 });
    expect(fitRect({ minX: 0, minY: 0, maxX: 1, maxY: 1 }, 500, 300, 50, 1.5).zoom).toBe(1.5);
  });

  it('tells whether one rectangle holds another', () => {
    expect(contains(rect, { minX: 10, minY: 10, maxX: 90, maxY: 100 })).toBe(true);
    expect(contains(rect, { minX: -1, minY: 10, maxX: 90, maxY: 90 })).toBe(false);
  });
});
