import { describe, expect, it } from 'vitest';
import { avatarColours, contrast } from './avatarColours';

const rgb = (hex: string) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)) as [number, number, number];

describe('avatarColours', () => {
  it.each(['#007aff', '#34c759', '#ff9500', '#ff3b30', '#af52de', '#5856d6', '#ff2d55', '#ffffff', '#000000', '#777777'])(
    'draws the initial on %s at 4.5:1 or more',
    (colour) => {
      const { background, text } = avatarColours(colour);
      expect(contrast(rgb(background), rgb(text))).toBeGreaterThanOrEqual(4.5);
    },
  );

  it('keeps a colour that reads as it is, and darkens only where neither white nor black reads', () => {
    expect(avatarColours('#5856d6')).toEqual({ background: '#5856d6', text: '#ffffff' });
    expect(avatarColours('#ff9500')).toEqual({ background: '#ff9500', text: '#1d1d1f' });
    expect(avatarColours('#007aff').background).not.toBe('#007aff');
    expect(avatarColours('not a colour')).toEqual({ background: 'not a colour', text: '#ffffff' });
  });
});
