import type { JSX } from 'preact';
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { ImportCounts } from '../../api/types';
import { Dialog } from '../../components';
import { DRAFT_FIELDS, FIELD_LABELS } from './contactDraft';
import { type ColumnTarget, TARGET_LABELS, TARGET_ORDER } from './csvHeaders';
import { countsText } from './countsText';
import { countImport, errorOf, runImport } from './importActions';
import { datedDraftsOf } from './importDates';
import { batchOf, draftsOf, type ParsedFile, parseFile } from './importFile';
import { problemText } from './parsedFile';
import './import.css';

const PREVIEW_ROWS = 20;
// Files that take longer than this to read show their progress.
const PROGRESS_AFTER_MS = 500;

interface Reading {
  name: string;
  done: number;
  total: number;
  shown: boolean;
}

function summaryOf(file: ParsedFile, rows: number): string {
  if (file.kind === 'fatal') return '无法读取';
  if (file.kind === 'json') {
    const d = file.doc;
    return `${d.contacts.length} 个联系人、${d.relations.length} 个关系、${d.interactions.length} 条互动记录`;
  }
  return `${rows} 个联系人`;
}

function ColumnMapping({ file, onChange }: { file: ParsedFile & { kind: 'csv' }; onChange: (t: ColumnTarget[]) => void }) {
  return (
    <div class="import-mapping">
      {file.table.headers.map((header, c) => (
        // biome-ignore lint/suspicious/noArrayIndexKey: the columns of a file are known by their place.
        <label class="import-mapping-row" key={`${c}`}>
          <span class="import-mapping-header">{header || `第 ${c + 1} 列`}</span>
          <select
            class="field"
            value={file.targets[c]}
            onChange={(e: JSX.TargetedEvent<HTMLSelectElement>) => {
              const next = [...file.targets];
              next[c] = e.currentTarget.value as ColumnTarget;
              onChange(next);
            }}
          >
            {TARGET_ORDER.map((t) => (
              <option value={t} key={t}>
                {TARGET_LABELS[t]}
              </option>
            ))}
          </select>
        </label>
      ))}
    </div>
  );
}

export function ImportDialog({ onClose, onDone }: { onClose: () => void; onDone: (counts: ImportCounts) => void }) {
  const [files, setFiles] = useState<ParsedFile[]>([]);
  const [reading, setReading] = useState<Reading | null>(null);
  const [counts, setCounts] = useState<ImportCounts | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [importing, setImporting] = useState(false);
  const countSerial = useRef(0);

  const perFile = useMemo(() => files.map((f) => draftsOf(f)), [files]);
  const batch = useMemo(() => batchOf(files), [files]);
  const total = batch.contacts.length + batch.relations.length + batch.interactions.length;

  // Every change of the files or their columns asks the core again.
  useEffect(() => {
    const serial = ++countSerial.current;
    setCounts(null);
    setFailure(null);
    if (total === 0) return;
    countImport(batch).then(
      (c) => serial === countSerial.current && setCounts(c),
      (e) => serial === countSerial.current && setFailure(errorOf(e)),
    );
  }, [batch, total]);

  const choose = async (e: JSX.TargetedEvent<HTMLInputElement>) => {
    const chosen = Array.from(e.currentTarget.files ?? []);
    const parsed: ParsedFile[] = [];
    for (const file of chosen) {
      const started = performance.now();
      const show = (done: number, all: number) =>
        setReading({ name: file.name, done, total: all, shown: performance.now() - started > PROGRESS_AFTER_MS });
      show(0, 0);
      const timer = setTimeout(() => setReading((r) => (r ? { ...r, shown: true } : r)), PROGRESS_AFTER_MS);
      try {
        parsed.push(await parseFile(file.name, new Uint8Array(await file.arrayBuffer()), show));
      } catch (err) {
        parsed.push({ name: file.name, kind: 'fatal', fatal: `无法读取: ${errorOf(err)}` });
      } finally {
        clearTimeout(timer);
      }
    }
    setReading(null);
    setFiles(parsed);
  };

  const setTargets = (index: number, targets: ColumnTarget[]) =>
    setFiles((fs) => fs.map((f, i) => (i === index && f.kind === 'csv' ? { ...f, targets } : f)));

  const confirm = async () => {
    if (importing || total === 0) return;
    setImporting(true);
    try {
      onDone(await runImport(batch, datedDraftsOf(files)));
    } catch (e) {
      setFailure(errorOf(e));
      setImporting(false);
    }
  };

  const preview = batch.contacts.slice(0, PREVIEW_ROWS);
  return (
    <Dialog
      title="导入联系人"
      width={720}
      scrolls
      onClose={onClose}
      onSave={confirm}
      saveLabel="导入"
      saveDisabled={importing || reading !== null || total === 0 || counts === null}
    >
      <label class="import-choose">
        <span class="field-label">选择文件（vCard .vcf、CSV .csv 或 Kinloom 导出的 .json，可多选）</span>
        <input
          class="import-file"
          type="file"
          accept=".vcf,.csv,.json"
          multiple
          onChange={(e) => void choose(e)}
        />
      </label>
      {reading?.shown && (
        <div class="import-progress" role="status">
          <span>
            正在读取 {reading.name}
            {reading.total > 0 ? `（${reading.done} / ${reading.total}）` : '…'}
          </span>
          <progress max={reading.total || undefined} value={reading.total ? reading.done : undefined} />
        </div>
      )}
      {files.map((file, i) => (
        // biome-ignore lint/suspicious/noArrayIndexKey: the files chosen are known by their place in the choice.
        <div class={file.kind === 'fatal' ? 'import-file-report fatal' : 'import-file-report'} key={`${i}`}>
          <div class="import-file-name">
            {file.name}：{summaryOf(file, perFile[i]?.rows.length ?? 0)}
          </div>
          {file.kind === 'csv' && <ColumnMapping file={file} onChange={(t) => setTargets(i, t)} />}
          {(perFile[i]?.problems.length ?? 0) > 0 && (
            <ul class="import-problems">
              {perFile[i].problems.slice(0, 50).map((p, k) => (
                // biome-ignore lint/suspicious/noArrayIndexKey: a problem is known by its place in the file's list.
                <li key={`${k}`}>
                  {file.name} {problemText(p)}
                </li>
              ))}
              {perFile[i].problems.length > 50 && <li>…还有 {perFile[i].problems.length - 50} 个问题</li>}
            </ul>
          )}
        </div>
      ))}
      {preview.length > 0 && (
        <div class="import-preview-wrap">
          <table class="import-preview">
            <thead>
              <tr>
                {DRAFT_FIELDS.map((f) => (
                  <th key={f}>{FIELD_LABELS[f]}</th>
                ))}
              </tr>
            </thead>
            <tbody>
              {preview.map((c, r) => (
                // biome-ignore lint/suspicious/noArrayIndexKey: the preview's rows are known by their place in the file.
                <tr key={`${r}`}>
                  {DRAFT_FIELDS.map((f) => (
                    <td key={f}>{c[f] ?? ''}</td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
          {batch.contacts.length > PREVIEW_ROWS && (
            <div class="import-more">只显示前 {PREVIEW_ROWS} 个，共 {batch.contacts.length} 个</div>
          )}
        </div>
      )}
      {counts && <div class="import-counts">{countsText(counts, true)}</div>}
      {failure && (
        <div class="import-failure" role="alert">
          {failure}
        </div>
      )}
    </Dialog>
  );
}
