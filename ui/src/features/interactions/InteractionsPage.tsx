import { PageFrame } from '../../components';

// Placeholder until the page itself lands.
export function InteractionsPage() {
  return <PageFrame title="互动记录" />;
}
