import { useState } from 'preact/hooks';
import { errorText } from '../../store/appStore';
import { useAppStore } from '../../store/useAppStore';
import { canSetupPassword } from '../../store/vaultRules';
import { useOnce } from '../../components';

export const PASSWORD_CHANGED = '主密码已修改';

// "修改主密码": the current password, the new one and its confirmation, with
// the same four-character rule as the setup screen. The core checks the
// current one; the vault stays open throughout.
export function ChangePassword() {
  const changeMasterPassword = useAppStore((s) => s.changeMasterPassword);
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [message, setMessage] = useState<{ ok: boolean; text: string } | null>(null);
  const allowed = current !== '' && canSetupPassword(next, confirmation);

  const { busy, once } = useOnce();
  const submit = async () => {
    if (!allowed) {
      setMessage({ ok: false, text: next !== confirmation ? '两次输入的新密码不一致' : '新密码至少 4 个字符' });
      return;
    }
    try {
      await changeMasterPassword(current, next);
      setCurrent('');
      setNext('');
      setConfirmation('');
      setMessage({ ok: true, text: PASSWORD_CHANGED });
    } catch (e) {
      setMessage({ ok: false, text: errorText(e) });
    }
  };

  return (
    <section class="settings-section" aria-labelledby="change-password-title">
      <h2 id="change-password-title" class="settings-section-title">
        修改主密码
      </h2>
      <input
        class="field"
        type="password"
        name="current_password"
        placeholder="当前主密码"
        aria-label="当前主密码"
        value={current}
        onInput={(e) => setCurrent(e.currentTarget.value)}
      />
      <input
        class="field"
        type="password"
        name="new_password"
        placeholder="新主密码（至少 4 个字符）"
        aria-label="新主密码"
        value={next}
        onInput={(e) => setNext(e.currentTarget.value)}
      />
      <input
        class="field"
        type="password"
        name="confirm_password"
        placeholder="确认新主密码"
        aria-label="确认新主密码"
        value={confirmation}
        onInput={(e) => setConfirmation(e.currentTarget.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter' && !e.isComposing) void once(submit);
        }}
      />
      {message && (
        <div class={message.ok ? 'settings-notice' : 'settings-problem'} role={message.ok ? 'status' : 'alert'}>
          {message.text}
        </div>
      )}
      <button type="button" class="settings-secondary" disabled={busy} onClick={() => void once(submit)}>
        修改主密码
      </button>
    </section>
  );
}
