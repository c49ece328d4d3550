import { describe, expect, it, vi } from 'vitest';
import { WIPE_QUESTIONS } from '../../store/vaultRules';
import { wipeAfterTwoQuestions } from './wipe';

describe('wipe questions', () => {
  it.each([
    [[false], 1, false],
    [[true, false], 2, false],
    [[true, true], 2, true],
  ])('answers %j ask %d questions and wipe: %s', async (answers, asked, wiped) => {
    const confirm = vi.fn((_q: string) => answers.shift() ?? false);
    const wipe = vi.fn(async () => {});
    expect(await wipeAfterTwoQuestions(confirm, wipe)).toBe(wiped);
    expect(confirm.mock.calls.map((c) => c[0])).toEqual(WIPE_QUESTIONS.slice(0, asked));
    expect(wipe).toHaveBeenCalledTimes(wiped ? 1 : 0);
  });

  it('asks the exact questions', () => {
    expect(WIPE_QUESTIONS).toEqual(['确认清除所有数据？此操作不可恢复！', '再次确认：真的要清除所有数据吗？']);
  });
});
