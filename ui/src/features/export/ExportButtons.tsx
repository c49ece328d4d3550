import { appStore, errorText } from '../../store/appStore';
import { Glyph } from '../../components';
import { exportCsv, exportVcard } from './exportActions';

// "导出 vCard" and "导出 CSV" beside the settings page's "导出数据".
export function ExportButtons() {
  const run = (save: () => Promise<void>) => async () => {
    try {
      await save();
    } catch (e) {
      appStore.setState({ error: errorText(e) });
    }
  };
  return (
    <>
      <button type="button" class="settings-export" onClick={() => void run(exportVcard)()}>
        <Glyph name="download" size={16} />
        <span> 导出 vCard</span>
      </button>
      <button type="button" class="settings-export" onClick={() => void run(exportCsv)()}>
        <Glyph name="download" size={16} />
        <span> 导出 CSV</span>
      </button>
    </>
  );
}
