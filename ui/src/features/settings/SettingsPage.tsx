import { useEffect, useState } from 'preact/hooks';
import { appStore, errorText, useAppStore } from '../../store/appStore';
import type { AppSettings } from '../../api/types';
import { Glyph, PageFrame } from '../../components';
import { AutoLockInput } from './AutoLockInput';
import { TagCadenceSettings } from '../reminders/TagCadenceList';
import { offerExportDownload } from './exportFile';
import { wipeAfterTwoQuestions } from './wipe';
import './settings.css';

export function SettingsPage() {
  const settings = useAppStore((s) => s.settings);
  const loadSettings = useAppStore((s) => s.loadSettings);
  const saveSettings = useAppStore((s) => s.saveSettings);
  const exportData = useAppStore((s) => s.exportData);
  const wipeAllData = useAppStore((s) => s.wipeAllData);
  // The editable copy follows every load and save, unsaved edits included.
  const [copy, setCopy] = useState<AppSettings>(settings);
  useEffect(() => setCopy(settings), [settings]);

  useEffect(() => {
    void loadSettings();
  }, [loadSettings]);

  const save = () =>
    void saveSettings({ auto_lock_minutes: copy.auto_lock_minutes, default_relation_type: copy.default_relation_type });

  const exportFile = async () => {
    try {
      offerExportDownload(await exportData());
    } catch (e) {
      // The store leaves export failures to us; silently offering nothing
      // would look like success.
      appStore.setState({ error: errorText(e) });
    }
  };

  const wipe = () => void wipeAfterTwoQuestions((q) => window.confirm(q), wipeAllData);

  return (
    <PageFrame title="设置" headerGap={20} scrolls>
      <div class="settings-column">
        <label>
          <span class="settings-label">自动锁定（分钟，0 = 不锁定）</span>
          <AutoLockInput
            value={copy.auto_lock_minutes}
            onChange={(minutes) => setCopy((c) => ({ ...c, auto_lock_minutes: minutes }))}
          />
        </label>
        <label>
          <span class="settings-label">默认关系类型</span>
          <input
            class="field"
            type="text"
            name="default_relation_type"
            value={copy.default_relation_type}
            onInput={(e) => {
              const text = e.currentTarget.value;
              setCopy((c) => ({ ...c, default_relation_type: text }));
            }}
          />
        </label>
        <button type="button" class="settings-save" onClick={save}>
          保存设置
        </button>
        <div class="settings-divider" />
        <TagCadenceSettings />
        <div class="settings-divider" />
        <button type="button" class="settings-export" onClick={() => void exportFile()}>
          <Glyph name="download" size={16} />
          <span> 导出数据</span>
        </button>
        <button type="button" class="settings-wipe" onClick={wipe}>
          <Glyph name="trash" size={16} />
          <span> 清除所有数据</span>
        </button>
      </div>
    </PageFrame>
  );
}
