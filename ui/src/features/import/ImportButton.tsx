import { useEffect, useState } from 'preact/hooks';
import type { ImportCounts } from '../../api/types';
import { Glyph } from '../../components';
import { countsText } from './importActions';
import { ImportDialog } from './ImportDialog';

const NOTICE_MS = 6000;

// "导入" in the contacts page's header: the dialog, then a short notice of
// what was written.
export function ImportButton() {
  const [open, setOpen] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);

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
      <button type="button" class="import-button" onClick={() => setOpen(true)}>
        <Glyph name="upload" size={16} />
        {' 导入'}
      </button>
      {open && <ImportDialog onClose={() => setOpen(false)} onDone={done} />}
    </>
  );
}
