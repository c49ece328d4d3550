import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { GraphData } from '../../../api/types';
import { appStore, resetAppStore } from '../../../store/appStore';
import { pageRequests } from '../../../store/pageRequests';
import { installFakeCore, type FakeCore } from '../../../test/fakeInvoke';
import { contact } from '../../../test/records';
import { click, mount, settle, type, unmount } from '../../../test/render';
import { RelationsPage } from '../RelationsPage';

// The canvas itself needs a real 2D context; here it reports what it was given.
vi.mock('./GraphCanvas', () => ({
  GraphCanvas: (props: { nodes: { id: string }[]; centreId: string | null; onOpen: (id: string) => void }) => (
    <div class="fake-canvas" data-nodes={props.nodes.map((n) => n.id).join(',')} data-centre={props.centreId ?? ''}>
      <button type="button" class="fake-open" onClick={() => props.onOpen(props.nodes[0].id)} />
    </div>
  ),
}));

vi.mock('./MapCanvas', () => ({
  MapCanvas: (props: { nodes: { id: string }[] }) => <div class="fake-map" data-nodes={props.nodes.map((n) => n.id).join(',')} />,
}));

let core: FakeCore;
beforeEach(() => {
  resetAppStore();
  appStore.setState({ loading: false, view: 'main', page: 'relations' });
  core = installFakeCore();
  core.handlers.get_contacts = () => [contact('a', 'Alice', { company: '星河' }), contact('b', 'Bob'), contact('c', '张三')];
});
afterEach(() => {
  delete (window as { kinloomLargeMapAbove?: number }).kinloomLargeMapAbove;
  unmount();
  core.uninstall();
});

const ego = (centre: string): GraphData => ({
  nodes: [
    { id: centre, name: centre === 'a' ? 'Alice' : 'Bob', avatar_color: '#000', hops: 0 },
    { id: centre === 'a' ? 'b' : 'a', name: centre === 'a' ? 'Bob' : 'Alice', avatar_color: '#000', hops: 1 },
    { id: 'c', name: '张三', avatar_color: '#000', hops: 2 },
  ],
  edges: [],
  isolated: 0,
});
const sent = (name: string) => core.calls.filter((c) => c.name === name).map((c) => c.args);
const canvas = (root: Element) => root.querySelector<HTMLElement>('.fake-canvas');

async function openGraph() {
  const root = await mount(<RelationsPage />);
  const toggle = [...root.querySelectorAll('[aria-label="列表 / 图谱"] button')];
  expect(toggle.map((b) => b.textContent)).toEqual(['列表', '图谱']);
  await click(toggle[1]);
  return root;
}

describe('relations graph', () => {
  it('centres on a picked contact, lists the neighbours, recentres and goes to depth two', async () => {
    core.handlers.get_graph = (args) => ego(args.contactId as string);
    const root = await openGraph();
    expect(root.querySelector('.empty-text')?.textContent).toContain('选择一位联系人');
    // The contacts page's matching: company text finds Alice.
    await type(root.querySelector('[aria-label="中心联系人"]'), '星河');
    const options = [...root.querySelectorAll('.contact-choice')];
    expect(options.map((o) => o.textContent)).toEqual(['Alice']);
    await click(options[0]);
    expect(sent('get_graph')).toEqual([{ contactId: 'a', depth: 1 }]);
    expect(canvas(root)!.dataset.centre).toBe('a');
    const people = [...root.querySelectorAll('.graph-person')];
    expect(people.map((p) => p.textContent)).toEqual(['Bob一度', '张三二度']);

    await click(people[0]);
    expect(sent('get_graph').at(-1)).toEqual({ contactId: 'b', depth: 1 });
    expect(canvas(root)!.dataset.centre).toBe('b');

    await click([...root.querySelectorAll('[aria-label="深度"] button')].find((b) => b.textContent === '二度'));
    expect(sent('get_graph').at(-1)).toEqual({ contactId: 'b', depth: 2 });
  });

  it('finds the centre by pinyin initials, as the contacts page does', async () => {
    core.handlers.get_graph = (args) => ego(args.contactId as string);
    const root = await openGraph();
    await type(root.querySelector('[aria-label="中心联系人"]'), 'zs');
    expect([...root.querySelectorAll('.contact-choice')].map((o) => o.textContent)).toEqual(['张三']);
  });

  it("opens a double-clicked contact's page", async () => {
    core.handlers.get_graph = (args) => ego(args.contactId as string);
    const root = await openGraph();
    await type(root.querySelector('[aria-label="中心联系人"]'), 'Bob');
    await click(root.querySelector('.contact-choice'));
    await click(root.querySelector('.fake-open'));
    expect(appStore.getState().page).toBe('contacts');
    expect(pageRequests.getState().pending).toEqual({ kind: 'open-contact', id: 'b' });
  });

  it('lays the whole map out once, stores it, and counts the contacts left out', async () => {
    const map: GraphData = { ...ego('a'), nodes: ego('a').nodes.map((n) => ({ ...n, hops: null })), isolated: 4 };
    map.edges = [{ id: 'r', from: 'a', to: 'b', relation_type: '朋友' }];
    core.handlers.get_graph = () => map;
    const root = await openGraph();
    await click([...root.querySelectorAll('[aria-label="图谱范围"] button')].find((b) => b.textContent === '全图'));
    await vi.waitFor(async () => {
      await settle();
      expect(canvas(root)).not.toBeNull();
    });
    expect(sent('get_graph')).toEqual([{ contactId: null, depth: 1 }]);
    const saved = sent('save_graph_positions');
    expect(saved).toHaveLength(1);
    expect(saved[0].fingerprint).toBe('0:0:0');
    expect((saved[0].positions as { id: string }[]).map((p) => p.id)).toEqual(['a', 'b', 'c']);
    expect(root.querySelector('.graph-note')?.textContent).toBe('另有 4 位联系人没有关系');
  });

  it('opens the map from stored positions without laying it out', async () => {
    core.handlers.get_graph = () => ({ ...ego('a'), isolated: 0 });
    core.handlers.get_graph_positions = () => ({
      fingerprint: 'f',
      positions: ['a', 'b', 'c'].map((id, i) => ({ id, x: i, y: i })),
    });
    const root = await openGraph();
    await click([...root.querySelectorAll('[aria-label="图谱范围"] button')].find((b) => b.textContent === '全图'));
    expect(canvas(root)!.dataset.nodes).toBe('a,b,c');
    expect(sent('save_graph_positions')).toEqual([]);
    expect(root.querySelector('.graph-note')).toBeNull();
  });

  it('draws a large whole map with its own canvas, a centred view of the same size with cytoscape', async () => {
    (window as { kinloomLargeMapAbove?: number }).kinloomLargeMapAbove = 2;
    core.handlers.get_graph = (args) => (args.contactId === null ? { ...ego('a'), isolated: 0 } : ego(args.contactId as string));
    core.handlers.get_graph_positions = () => ({
      fingerprint: 'f',
      positions: ['a', 'b', 'c'].map((id, i) => ({ id, x: i, y: i })),
    });
    const root = await openGraph();
    await click([...root.querySelectorAll('[aria-label="图谱范围"] button')].find((b) => b.textContent === '全图'));
    expect(root.querySelector<HTMLElement>('.fake-map')?.dataset.nodes).toBe('a,b,c');
    expect(canvas(root)).toBeNull();

    await click([...root.querySelectorAll('[aria-label="图谱范围"] button')].find((b) => b.textContent === '以人为中心'));
    await type(root.querySelector('[aria-label="中心联系人"]'), 'Alice');
    await click(root.querySelector('.contact-choice'));
    expect(canvas(root)!.dataset.nodes).toBe('a,b,c');
    expect(root.querySelector('.fake-map')).toBeNull();
  });
});
