import { useEffect, useState } from 'preact/hooks';
import { useSyncExternalStore } from 'preact/compat';
import type { AddressBookChoice } from '../../api/types';
import { errorText } from '../../store/appStore';
import { connectBook, discoverBooks, loadAccount, stopSyncing, syncNow, syncStore } from './addressBookSync';
import { conflictText, lastSyncText } from './syncText';
import './carddav.css';

function useSyncState() {
  return useSyncExternalStore(syncStore.subscribe, () => syncStore.getState());
}

// The settings page's "通讯录同步": connect once to the user's own CardDAV
// server, choose the address book, then sync now or leave it to the schedule.
export function CardDavSection() {
  const state = useSyncState();
  const [url, setUrl] = useState('');
  const [username, setUsername] = useState('');
  const [password, setPassword] = useState('');
  const [books, setBooks] = useState<AddressBookChoice[] | null>(null);
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);

  useEffect(() => {
    void loadAccount().catch((e) => setProblem(errorText(e)));
  }, []);

  const connect = async () => {
    setProblem(null);
    setBooks(null);
    setBusy(true);
    try {
      setBooks(await discoverBooks(url.trim(), username, password));
    } catch (e) {
      setProblem(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  const choose = async (book: AddressBookChoice) => {
    setProblem(null);
    setBusy(true);
    try {
      await connectBook(url.trim(), username, password, book);
      setPassword('');
      setBooks(null);
    } catch (e) {
      setProblem(errorText(e));
      return;
    } finally {
      setBusy(false);
    }
    await syncNow();
  };

  const stop = async () => {
    setProblem(null);
    try {
      await stopSyncing();
    } catch (e) {
      setProblem(errorText(e));
    }
  };

  const account = state.account;
  const conflicts = state.lastCounts ? conflictText(state.lastCounts.conflicts) : null;
  const bookName = account ? decodeURIComponent(account.addressbook.replace(/\/+$/, '').split('/').pop() ?? '') : '';

  return (
    <section class="carddav" aria-label="通讯录同步">
      <h2 class="settings-section-title carddav-title">通讯录同步</h2>
      {account ? (
        <div class="carddav-connected">
          <p class="carddav-account">
            {account.username ? `${account.username} @ ` : ''}
            {account.url} · 通讯录 {bookName}
          </p>
          <div class="carddav-actions">
            <button type="button" class="carddav-sync" disabled={state.running} onClick={() => void syncNow()}>
              {state.running ? '正在同步…' : '立即同步'}
            </button>
            <button type="button" class="carddav-stop" disabled={state.running} onClick={() => void stop()}>
              停止同步
            </button>
          </div>
          {account.last_sync && (
            <p class="carddav-last" role="status">
              {lastSyncText(account.last_sync, state.lastCounts)}
            </p>
          )}
          {conflicts && <p class="carddav-conflicts">{conflicts}</p>}
          {(state.error ?? account.last_error) && (
            <p class="carddav-error" role="alert">
              同步失败：{state.error ?? account.last_error}
            </p>
          )}
        </div>
      ) : (
        <form
          class="carddav-form"
          onSubmit={(e) => {
            e.preventDefault();
            void connect();
          }}
        >
          <label>
            <span class="carddav-label">服务器地址</span>
            <input
              class="field"
              type="url"
              name="carddav_url"
              placeholder="https://"
              value={url}
              onInput={(e) => setUrl(e.currentTarget.value)}
            />
          </label>
          <label>
            <span class="carddav-label">用户名</span>
            <input
              class="field"
              type="text"
              name="carddav_username"
              autocomplete="username"
              value={username}
              onInput={(e) => setUsername(e.currentTarget.value)}
            />
          </label>
          <label>
            <span class="carddav-label">密码</span>
            <input
              class="field"
              type="password"
              name="carddav_password"
              autocomplete="current-password"
              value={password}
              onInput={(e) => setPassword(e.currentTarget.value)}
            />
          </label>
          <button type="submit" class="carddav-connect" disabled={busy || url.trim() === ''}>
            {busy ? '正在连接…' : '连接'}
          </button>
          {books && (
            <fieldset class="carddav-books">
              <legend class="carddav-label">选择要同步的通讯录</legend>
              {books.map((b) => (
                <button type="button" class="carddav-book" key={b.href} disabled={busy} onClick={() => void choose(b)}>
                  {b.name}
                </button>
              ))}
            </fieldset>
          )}
        </form>
      )}
      {problem && (
        <p class="carddav-error" role="alert">
          {problem}
        </p>
      )}
    </section>
  );
}
