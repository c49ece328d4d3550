import { PageFrame } from '../../components';

// Placeholder until the page itself lands.
export function RelationsPage() {
  return <PageFrame title="关系网" />;
}
