import { appStore } from '../../store/appStore';
import { WIPE_QUESTIONS } from '../../store/vaultRules';

export const START_OVER_PHRASE = '清除所有数据';

type Step = 'closed' | 'explain' | 'type';

const EXPLANATION =
  '<p>主密码无法找回：没有它，这本笔记里的数据就无法打开。</p>' +
  '<p>如果想重新开始，可以清除所有数据，再设置新的主密码。此操作不可恢复。</p>';

function markup(step: Step): string {
  if (step === 'closed') return '<button type="button" class="auth-forgot">忘记密码？</button>';
  const actions = (wipe: string, disabled: boolean) =>
    '<div class="auth-forgot-actions"><button type="button" class="auth-forgot-cancel">返回</button>' +
    `<button type="button" class="auth-forgot-wipe"${disabled ? ' disabled' : ''}>${wipe}</button></div>`;
  const body =
    step === 'explain'
      ? actions('清除所有数据并重新开始', false)
      : `<label class="auth-forgot-label">请输入“${START_OVER_PHRASE}”以确认` +
        '<input class="field" type="text" name="start_over_phrase"></label>' +
        actions('清除', true);
  return `<div class="auth-forgot-panel" role="region" aria-label="忘记密码">${EXPLANATION}${body}</div>`;
}

// The forgotten password's only way forward: the notebook cannot be opened
// without it, so the choice is to clear everything and begin again. Two
// questions, then the phrase typed out, before anything is sent. Placed
// right after `anchor`; returns the way to take it out again.
export function mountForgotPassword(anchor: Element): () => void {
  const template = document.createElement('template');
  // Kept across the steps, as what was typed stays until the screen goes.
  let typed = '';
  let shown: Element = anchor;

  const show = (step: Step) => {
    template.innerHTML = markup(step);
    const part = template.content.firstElementChild!;
    if (shown === anchor) anchor.after(part);
    else shown.replaceWith(part);
    shown = part;
    if (step === 'closed') {
      part.addEventListener('click', () => show('explain'));
      return;
    }
    part.querySelector('.auth-forgot-cancel')!.addEventListener('click', () => show('closed'));
    const wipe = part.querySelector<HTMLButtonElement>('.auth-forgot-wipe')!;
    if (step === 'explain') {
      wipe.addEventListener('click', () => {
        for (const question of WIPE_QUESTIONS) {
          if (!window.confirm(question)) return;
        }
        show('type');
      });
      return;
    }
    const phrase = part.querySelector('input')!;
    const follow = () => {
      wipe.disabled = typed !== START_OVER_PHRASE;
    };
    phrase.value = typed;
    follow();
    phrase.addEventListener('input', () => {
      typed = phrase.value;
      follow();
    });
    wipe.addEventListener('click', () => {
      if (typed === START_OVER_PHRASE) void appStore.getState().startOver();
    });
  };

  show('closed');
  return () => {
    if (shown !== anchor) shown.remove();
    shown = anchor;
  };
}
