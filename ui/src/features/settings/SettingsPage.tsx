import { useEffect, useState } from 'preact/hooks';
import { appStore, errorText } from '../../store/appStore';
import { useAppStore } from '../../store/useAppStore';
import type { AppSettings } from '../../api/types';
import { ActionButton, Glyph, PageFrame } from '../../components';
import { ExportButtons } from '../export/ExportButtons';
import { BackupSection } from '../backup/BackupSection';
import { AutoLockInput } from './AutoLockInput';
import { TagCadenceSettings } from '../reminders/TagCadenceList';
import { UnlockNotificationSwitch } from './UnlockNotification';
import { AUTO_LOCK_RANGE_TEXT, autoLockInRange } from './autoLockInput';
import { ChangePassword } from './ChangePassword';
import { EXPORT_FILE_NAME, offerExportDownload } from './exportFile';
import { whenSaved } from '../export/savedName';
import { openDownloadsFolder } from './downloadsFolder';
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

  // A short line under the button that was used: what happened, or what to fix.
  const [notice, setNotice] = useState<{ at: 'save' | 'export'; ok: boolean; text: string } | null>(null);

  const save = async () => {
    if (!autoLockInRange(copy.auto_lock_minutes)) {
      // The field goes back to what is saved; nothing is sent.
      setCopy((c) => ({ ...c, auto_lock_minutes: settings.auto_lock_minutes }));
      setNotice({ at: 'save', ok: false, text: AUTO_LOCK_RANGE_TEXT });
      return;
    }
    setNotice(null);
    const saved = await saveSettings({
      auto_lock_minutes: copy.auto_lock_minutes,
      default_relation_type: copy.default_relation_type,
    });
    if (saved) setNotice({ at: 'save', ok: true, text: '设置已保存' });
  };

  const exportFile = async () => {
    try {
      const text = await exportData();
      // The notice names the file as written, once the host says.
      whenSaved((name) => setNotice({ at: 'export', ok: true, text: `已导出到 下载/${name}` }));
      offerExportDownload(text);
      setNotice({ at: 'export', ok: true, text: `已导出到 下载/${EXPORT_FILE_NAME}` });
    } catch (e) {
      // The store leaves export failures to us; silently offering nothing
      // would look like success.
      appStore.setState({ error: errorText(e) });
    }
  };

  const wipe = () => wipeAfterTwoQuestions((q) => window.confirm(q), wipeAllData);

  return (
    <PageFrame title="设置" headerGap={20} scrolls>
      <div class="settings-column">
        {/* biome-ignore lint/a11y/noLabelWithoutControl: the control is the input component inside it. */}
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
        <ActionButton class="settings-save" onClick={save}>
          保存设置
        </ActionButton>
        {notice?.at === 'save' && (
          <div class={notice.ok ? 'settings-notice' : 'settings-problem'} role={notice.ok ? 'status' : 'alert'}>
            {notice.text}
          </div>
        )}
        <div class="settings-divider" />
        <TagCadenceSettings />
        <UnlockNotificationSwitch />
        <div class="settings-divider" />
        <ActionButton class="settings-export" onClick={exportFile}>
          <Glyph name="download" size={16} />
          <span> 导出数据</span>
        </ActionButton>
        <ExportButtons onSaved={(name) => setNotice({ at: 'export', ok: true, text: `已导出到 下载/${name}` })} />
        {notice?.at === 'export' && (
          <div class="settings-notice" role="status">
            {notice.text}
            <button type="button" class="settings-link" onClick={openDownloadsFolder}>
              在文件夹中显示
            </button>
          </div>
        )}
        <p class="settings-export-hint">导出包含全部联系人和关系，以及最近 50 条互动；完整备份请用下方的「创建备份」。</p>
        <div class="settings-divider" />
        <BackupSection />
        <div class="settings-divider" />
        <ActionButton class="settings-wipe" onClick={wipe}>
          <Glyph name="trash" size={16} />
          <span> 清除所有数据</span>
        </ActionButton>
        <div class="settings-divider" />
        <ChangePassword />
      </div>
    </PageFrame>
  );
}
