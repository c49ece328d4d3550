import { useAppStore } from '../store/useAppStore';

// The main view's display of the one error text; above dialogs, stays until clicked.
export function ErrorBanner() {
  const error = useAppStore((s) => s.error);
  const clearError = useAppStore((s) => s.clearError);
  if (error === null) return null;
  return (
    // biome-ignore lint/a11y/useKeyWithClickEvents: a click dismisses the banner; the keyboard has nothing to dismiss it for, the next failure replaces it.
    <div class="error-banner" role="alert" onClick={clearError}>
      {error}
    </div>
  );
}
