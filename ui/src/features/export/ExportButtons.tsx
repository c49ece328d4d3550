import { appStore, errorText } from '../../store/appStore';
import { ActionButton, Glyph } from '../../components';
import { whenSaved } from './savedName';
import { CSV_FILE_NAME, exportCsv, exportVcard, VCARD_FILE_NAME } from './exportActions';

// "导出 vCard" and "导出 CSV" beside the settings page's "导出数据".
// `onSaved` hears the file name offered, for the page's notice.
export function ExportButtons({ onSaved }: { onSaved?: (fileName: string) => void }) {
  const run = (save: () => Promise<void>, fileName: string) => async () => {
    try {
      whenSaved((name) => onSaved?.(name));
      await save();
      onSaved?.(fileName);
    } catch (e) {
      appStore.setState({ error: errorText(e) });
    }
  };
  return (
    <>
      <ActionButton class="settings-export" onClick={run(exportVcard, VCARD_FILE_NAME)}>
        <Glyph name="download" size={16} />
        <span> 导出 vCard</span>
      </ActionButton>
      <ActionButton class="settings-export" onClick={run(exportCsv, CSV_FILE_NAME)}>
        <Glyph name="download" size={16} />
        <span> 导出 CSV</span>
      </ActionButton>
    </>
  );
}
