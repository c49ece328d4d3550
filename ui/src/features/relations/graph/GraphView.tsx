import { useCallback, useEffect, useMemo, useState } from 'preact/hooks';
import { EmptyText, chunk, useChunk } from '../../../components';
import { appStore, errorText } from '../../../store/appStore';
import { useAppStore } from '../../../store/useAppStore';
import { openPerson } from '../../search/openPerson';
import { ContactPicker } from './ContactPicker';
import { graphDrawn, loadEgo, loadWholeMap, markStart, type ShownGraph } from './graphData';
import { isLargeMap } from './largeMap';
import { MapCanvas } from './MapCanvas';
import { LEGEND } from './relationColors';
import './graph.css';

type Mode = 'centre' | 'map';

// Above this many nodes a centred view draws with its shortcuts for moving views.
const LARGE = 1000;
// The side list of names stays short enough to draw at once.
const LISTED = 100;

function Segmented<T extends string | number>({ value, options, onChange, label }: { value: T; options: readonly [T, string][]; onChange: (v: T) => void; label: string }) {
  return (
    // biome-ignore lint/a11y/useSemanticElements: a fieldset would bring its own border and legend into the switch.
    <div class="segmented" role="group" aria-label={label}>
      {options.map(([v, text]) => (
        <button key={String(v)} type="button" class={v === value ? 'segment active' : 'segment'} aria-pressed={v === value} onClick={() => onChange(v)}>
          {text}
        </button>
      ))}
    </div>
  );
}

// The canvas and cytoscape, the largest library the document has, come in a
// chunk of their own, asked for as the graph view opens: while the first
// graph's data loads, not at every unlock.
const GRAPH_CANVAS = chunk(() => import('./GraphCanvas').then((module) => module.GraphCanvas));

export function GraphView() {
  const GraphCanvas = useChunk(GRAPH_CANVAS, true);
  const contacts = useAppStore((s) => s.contacts);
  const [mode, setMode] = useState<Mode>('centre');
  const [centreId, setCentreId] = useState<string | null>(null);
  const [depth, setDepth] = useState<1 | 2>(1);
  const [shown, setShown] = useState<ShownGraph | null>(null);
  const [progress, setProgress] = useState<number | null>(null);

  useEffect(() => {
    let stale = false;
    if (mode === 'centre') {
      // A new centre keeps the old picture until its own arrives.
      if (centreId === null) return setShown(null);
      markStart('graph-centre');
      loadEgo(centreId, depth).then(
        (g) => !stale && setShown(g),
        (e) => !stale && appStore.setState({ error: errorText(e) }),
      );
      return () => {
        stale = true;
      };
    }
    setShown(null);
    const load = loadWholeMap((share) => !stale && setProgress(share));
    load.done.then(
      (g) => !stale && setShown(g),
      (e) => !stale && appStore.setState({ error: errorText(e) }),
    );
    return () => {
      stale = true;
      load.cancel();
      setProgress(null);
    };
  }, [mode, centreId, depth]);

  const select = useCallback((id: string) => {
    setMode('centre');
    setCentreId(id);
  }, []);
  // A double-click opens the person's page, as a found person does.
  const open = useCallback((id: string) => openPerson(id), []);
  // Only a graph of the mode shown: the whole map staying up while a centred
  // view loads would be drawn again, all of it, for nothing.
  const current = shown !== null && (shown.measure === 'graph-centre') === (mode === 'centre') ? shown : null;
  const drawn = useCallback(() => current && graphDrawn(current.measure), [current]);

  const centre = useMemo(() => contacts.find((c) => c.id === centreId) ?? null, [contacts, centreId]);
  const neighbours = useMemo(() => (mode === 'centre' && current ? current.data.nodes.filter((n) => n.hops !== 0) : []), [mode, current]);

  return (
    <div class="graph-view">
      <div class="graph-toolbar">
        <Segmented<Mode> label="图谱范围" value={mode} options={[['centre', '以人为中心'], ['map', '全图']]} onChange={setMode} />
        {mode === 'centre' && (
          <>
            <ContactPicker contacts={contacts} onPick={(c) => select(c.id)} />
            <Segmented<1 | 2> label="深度" value={depth} options={[[1, '一度'], [2, '二度']]} onChange={setDepth} />
          </>
        )}
      </div>
      <div class="graph-body">
        <div class="graph-stage">
          {mode === 'centre' && centreId === null ? (
            <EmptyText>搜索并选择一位联系人，查看他的关系网</EmptyText>
          ) : current !== null && mode === 'map' && current.data.nodes.length === 0 ? (
            <EmptyText>还没有关系，添加关系后这里会出现关系图</EmptyText>
          ) : current === null ? (
            <div class="graph-progress" role="status">
              {progress === null ? '加载中...' : `正在排布全图 ${Math.round(progress * 100)}%`}
              {progress !== null && <progress max={100} value={Math.round(progress * 100)} />}
            </div>
          ) : mode === 'map' && isLargeMap(current.data.nodes.length) ? (
            <MapCanvas nodes={current.data.nodes} edges={current.data.edges} positions={current.positions} onSelect={select} onOpen={open} onDrawn={drawn} />
          ) : GraphCanvas === null ? (
            <div class="graph-progress" role="status">
              加载中...
            </div>
          ) : (
            <GraphCanvas
              nodes={current.data.nodes}
              edges={current.data.edges}
              positions={current.positions}
              centreId={mode === 'centre' ? centreId : null}
              large={current.data.nodes.length > LARGE}
              onSelect={select}
              onOpen={open}
              onDrawn={drawn}
            />
          )}
        </div>
        <aside class="graph-side">
          <ul class="graph-legend" aria-label="关系类型">
            {LEGEND.map((l) => (
              <li key={l.type}>
                <span class="graph-swatch" style={{ background: l.color }} />
                {l.type}
              </li>
            ))}
          </ul>
          {mode === 'map' && current !== null && current.data.isolated > 0 && (
            <p class="graph-note">{`另有 ${current.data.isolated} 位联系人没有关系`}</p>
          )}
          {mode === 'centre' && centre !== null && current !== null && (
            <div class="graph-people">
              <h3 class="graph-people-title">{`${centre.name} 的关系人（${neighbours.length}）`}</h3>
              {neighbours.length === 0 ? (
                <p class="graph-note">还没有关系</p>
              ) : (
                <ul aria-label="关系人">
                  {neighbours.slice(0, LISTED).map((n) => (
                    <li key={n.id}>
                      <button type="button" class="graph-person" onClick={() => select(n.id)}>
                        {n.name}
                        <span class="graph-hops">{n.hops === 1 ? '一度' : '二度'}</span>
                      </button>
                    </li>
                  ))}
                  {neighbours.length > LISTED && <li class="graph-note">{`还有 ${neighbours.length - LISTED} 位`}</li>}
                </ul>
              )}
            </div>
          )}
        </aside>
      </div>
    </div>
  );
}
