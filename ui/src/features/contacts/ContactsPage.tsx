import { PageFrame } from '../../components';

// Placeholder until the page itself lands.
export function ContactsPage() {
  return <PageFrame title="联系人" />;
}
