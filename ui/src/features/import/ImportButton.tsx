import { useEffect, useState } from 'preact/hooks';
import type { ImportCounts } from '../../api/types';
import { Glyph, chunk, useChunk } from '../../components';
import { countsText } from './countsText';
// Here, not only with the dialog: the button's look, and the stylesheet's
// order as it was with the dialog bundled in.
import './import.css';

const NOTICE_MS = 6000;

// The dialog and its parsers (papaparse and the vCard reader) come in a chunk of their
// own: asked for as the pointer or the keyboard reaches the button, so it is
// usually here by the press, and not at every unlock.
const IMPORT_DIALOG = chunk(() => import('./ImportDialog').then((module) => module.ImportDialog));
const askForDialog = () => void IMPORT_DIALOG.load().catch(() => {});

// "导入" in the contacts page's header: the dialog, then a short notice of
// what was written.
export function ImportButton() {
  const [open, setOpen] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const ImportDialog = useChunk(IMPORT_DIALOG, open);

  useEffect(() => {
    if (notice === null) return;
    const timer = setTimeout(() => setNotice(null), NOTICE_MS);
    return () => clearTimeout(timer);
  }, [notice]);

  const done = (counts: ImportCounts) => {
    setOpen(false);
    setNotice(countsText(counts, false));
  };

  return (
    <>
      {notice && (
        <span class="import-notice" role="status">
          {notice}
        </span>
      )}
      <button
        type="button"
        class="import-button"
        onPointerEnter={askForDialog}
        onFocus={askForDialog}
        onClick={() => setOpen(true)}
      >
        <Glyph name="upload" size={16} />
        {' 导入'}
      </button>
      {open && ImportDialog && <ImportDialog onClose={() => setOpen(false)} onDone={done} />}
    </>
  );
}
