import { PageFrame } from '../../components';

// Placeholder until the page itself lands.
export function SettingsPage() {
  return <PageFrame title="设置" />;
}
