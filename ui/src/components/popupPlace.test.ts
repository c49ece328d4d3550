import { describe, expect, it } from 'vitest';
import { popupPlace } from './popupPlace';

const size = { width: 240, height: 260 };

describe('popupPlace', () => {
  it.each([
    ['below the anchor when there is room', { top: 100, bottom: 130, left: 300, right: 500 }, { width: 1280, height: 800 }, { top: 134, left: 260 }],
    ['above it near the bottom of the window', { top: 500, bottom: 530, left: 300, right: 500 }, { width: 800, height: 560 }, { top: 236, left: 260 }],
    ['inside the window when neither side has room', { top: 200, bottom: 230, left: 0, right: 100 }, { width: 800, height: 400 }, { top: 132, left: 8 }],
  ])('%s', (_what, anchor, view, place) => {
    expect(popupPlace(anchor, size, view)).toEqual(place);
  });

  it('aligns a list with the anchor left edge when asked', () => {
    expect(popupPlace({ top: 10, bottom: 40, left: 50, right: 400 }, size, { width: 1280, height: 800 }, 'left')).toEqual({
      top: 44,
      left: 50,
    });
  });
});
