import { describe, expect, it } from 'vitest';
import { splitTags } from './tagChips';

describe('tag chips', () => {
  it.each([
    ['', []],
    ['朋友,同事,VIP', ['朋友', '同事', 'VIP']],
    [' 朋友 , 同事 ,, VIP ', ['朋友', '同事', 'VIP']],
    [',,', []],
    [' , ', []],
    ['VIP,,VIP', ['VIP', 'VIP']],
    ['朋友，同事', ['朋友，同事']],
    ['\u3000朋友\u3000,\t同事\n', ['朋友', '同事']],
    [',lead,trail,', ['lead', 'trail']],
  ])('%j shows %j', (tags, chips) => {
    expect(splitTags(tags)).toEqual(chips);
  });
});
