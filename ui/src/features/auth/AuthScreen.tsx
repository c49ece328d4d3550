import { useEffect, useRef, useState } from 'preact/hooks';
import { Glyph } from '../../components/icons';
import { useAppStore } from '../../store/appStore';
import { canSetupPassword } from './authRules';
import { ForgotPassword } from './ForgotPassword';
import './auth.css';

interface AuthScreenProps {
  mode: 'setup' | 'unlock';
}

export function AuthScreen({ mode }: AuthScreenProps) {
  const error = useAppStore((s) => s.error);
  const setupPassword = useAppStore((s) => s.setupPassword);
  const unlock = useAppStore((s) => s.unlock);
  const clearError = useAppStore((s) => s.clearError);

  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [showPassword, setShowPassword] = useState(false);

  const isSetup = mode === 'setup';
  // The password field has the keyboard from the start.
  const passwordField = useRef<HTMLInputElement>(null);
  useEffect(() => passwordField.current?.focus(), [mode]);

  const submit = () => {
    if (isSetup) {
      if (!canSetupPassword(password, confirmation)) return;
      void setupPassword(password);
    } else {
      void unlock(password);
    }
  };

  return (
    <div class="auth-backdrop">
      <div class="auth-card">
        <div class="auth-header">
          <Glyph name="network" size={48} color="var(--accent)" />
          <h1 class="auth-title">Kinloom</h1>
          <p class="auth-subtitle">{isSetup ? '设置主密码以保护数据' : '输入主密码解锁'}</p>
        </div>

        {error !== null && (
          <div class="auth-error" role="alert" onClick={clearError}>
            {error}
          </div>
        )}

        <div class="auth-password">
          <input
            class="field"
            ref={passwordField}
            aria-label="主密码"
            type={showPassword ? 'text' : 'password'}
            placeholder="主密码"
            value={password}
            onInput={(e) => setPassword(e.currentTarget.value)}
            onKeyDown={(e) => {
              // Enter submits only when unlocking; setup needs the button.
              if (e.key === 'Enter' && !isSetup) submit();
            }}
          />
          <button
            type="button"
            class="auth-eye"
            aria-label={showPassword ? '隐藏密码' : '显示密码'}
            onClick={() => setShowPassword(!showPassword)}
          >
            <Glyph name={showPassword ? 'crossedEye' : 'eye'} size={18} />
          </button>
        </div>

        {isSetup && (
          <input
            class="field auth-confirm"
            type="password"
            placeholder="确认密码"
            value={confirmation}
            onInput={(e) => setConfirmation(e.currentTarget.value)}
          />
        )}

        <button type="button" class="auth-submit" onClick={submit}>
          {isSetup ? '创建密码' : '解锁'}
        </button>
        {!isSetup && <ForgotPassword />}
      </div>
    </div>
  );
}
