import { describe, expect, it } from 'vitest';
import { daysOffered } from './PersonDates';

describe('the day list', () => {
  it.each([
    [{ lunar: false, month: 2, year: '' }, 29],
    [{ lunar: false, month: 2, year: '2023' }, 28],
    [{ lunar: false, month: 2, year: '2024' }, 29],
    [{ lunar: false, month: 4, year: '' }, 30],
    [{ lunar: false, month: 12, year: '' }, 31],
    [{ lunar: true, month: 2, year: '' }, 30],
  ])('offers the days of %j: %d', (form, days) => {
    expect(daysOffered(form)).toBe(days);
  });
});
