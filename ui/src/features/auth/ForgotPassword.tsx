import { useState } from 'preact/hooks';
import { useAppStore } from '../../store/appStore';
import { WIPE_QUESTIONS } from '../settings/wipe';

export const START_OVER_PHRASE = '清除所有数据';

type Step = 'closed' | 'explain' | 'type';

// The forgotten password's only way forward: the notebook cannot be opened
// without it, so the choice is to clear everything and begin again. Two
// questions, then the phrase typed out, before anything is sent.
// `startOpen` lets another screen lead straight to the explanation.
export function ForgotPassword({ startOpen = false }: { startOpen?: boolean }) {
  const startOver = useAppStore((s) => s.startOver);
  const [step, setStep] = useState<Step>(startOpen ? 'explain' : 'closed');
  const [typed, setTyped] = useState('');

  const ask = () => {
    for (const question of WIPE_QUESTIONS) {
      if (!window.confirm(question)) return;
    }
    setStep('type');
  };
  const confirmed = typed === START_OVER_PHRASE;

  if (step === 'closed') {
    return (
      <button type="button" class="auth-forgot" onClick={() => setStep('explain')}>
        忘记密码？
      </button>
    );
  }
  return (
    <div class="auth-forgot-panel" role="region" aria-label="忘记密码">
      <p>主密码无法找回：没有它，这本笔记里的数据就无法打开。</p>
      <p>如果想重新开始，可以清除所有数据，再设置新的主密码。此操作不可恢复。</p>
      {step === 'explain' ? (
        <div class="auth-forgot-actions">
          <button type="button" class="auth-forgot-cancel" onClick={() => setStep('closed')}>
            返回
          </button>
          <button type="button" class="auth-forgot-wipe" onClick={ask}>
            清除所有数据并重新开始
          </button>
        </div>
      ) : (
        <>
          <label class="auth-forgot-label">
            {`请输入“${START_OVER_PHRASE}”以确认`}
            <input
              class="field"
              type="text"
              name="start_over_phrase"
              value={typed}
              onInput={(e) => setTyped(e.currentTarget.value)}
            />
          </label>
          <div class="auth-forgot-actions">
            <button type="button" class="auth-forgot-cancel" onClick={() => setStep('closed')}>
              返回
            </button>
            <button
              type="button"
              class="auth-forgot-wipe"
              disabled={!confirmed}
              onClick={() => {
                if (confirmed) void startOver();
              }}
            >
              清除
            </button>
          </div>
        </>
      )}
    </div>
  );
}
