import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it } from 'vitest';
import { deferred } from '../test/fakeInvoke';
import { mount, settle, unmount } from '../test/render';
import { ActionButton } from './ActionButton';

afterEach(unmount);

const clickWith = async (el: Element, detail: number) => {
  await act(async () => {
    el.dispatchEvent(new MouseEvent('click', { bubbles: true, detail }));
  });
  await settle();
};

describe('ActionButton', () => {
  it('runs once while its request is in flight, and is off meanwhile', async () => {
    const answer = deferred();
    let runs = 0;
    const root = await mount(
      <ActionButton
        class="go"
        onClick={() => {
          runs++;
          return answer.promise;
        }}
      >
        导出
      </ActionButton>,
    );
    const button = root.querySelector<HTMLButtonElement>('.go')!;
    await clickWith(button, 1);
    await clickWith(button, 1);
    expect(button.disabled).toBe(true);
    answer.resolve(null);
    await settle();
    expect(runs).toBe(1);
    expect(button.disabled).toBe(false);
  });

  it('takes the second click of a double-click for no new request, however quick the first', async () => {
    let runs = 0;
    const root = await mount(<ActionButton onClick={() => runs++}>导出</ActionButton>);
    const button = root.querySelector('button')!;
    await clickWith(button, 1);
    await clickWith(button, 2);
    expect(runs).toBe(1);
    await clickWith(button, 1);
    expect(runs).toBe(2);
  });
});
