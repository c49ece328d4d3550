// Starts the real program under WebKitWebDriver with a throw-away home, so a
// test never touches anyone's data. Shared by every end-to-end suite:
//
//   import { startSession } from './lib/session.mjs';
//   const app = await startSession();          // window open, document loaded
//   await app.invoke('check_has_master_password');
//   ...
//   await app.close();                         // ends the program, removes the home
//
// Also: makeHome() for a throw-away home to reuse across starts, invokeIn(),
// waitFor(), ORIGIN, and the program paths e2eBinary and appBinary.
//
// Needs a display (the CTest tests run each suite under dbus-run-session and
// xvfb-run) and build/kinloom-e2e (or KINLOOM_E2E_BINARY). A new suite is any
// tests/e2e/*.test.mjs file; CMake picks it up as the CTest test e2e_<name>.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Builder } from 'selenium-webdriver';

const here = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(here, '..', '..', '..');

/** The program WebDriver drives: kinloom-e2e, built with automation allowed. */
export const e2eBinary = process.env.KINLOOM_E2E_BINARY ?? path.join(repoRoot, 'build', 'kinloom-e2e');
/** The shipped program, for tests that start it without WebDriver. */
export const appBinary = process.env.KINLOOM_BINARY ?? path.join(repoRoot, 'build', 'kinloom');

/** The address the packed document is served from. */
export const ORIGIN = 'kinloom://localhost';

/**
 * A fresh home with its own XDG folders: data, config, cache, runtime and a
 * configured Downloads folder. `env` is the environment to start programs with.
 */
export function makeHome() {
  const root = mkdtempSync(path.join(os.tmpdir(), 'kinloom-e2e-'));
  const home = path.join(root, 'home');
  const dirs = {
    root,
    home,
    data: path.join(home, '.local', 'share'),
    config: path.join(home, '.config'),
    cache: path.join(home, '.cache'),
    runtime: path.join(root, 'runtime'),
    downloads: path.join(home, 'Downloads'),
  };
  for (const dir of Object.values(dirs)) mkdirSync(dir, { recursive: true, mode: 0o700 });
  writeFileSync(path.join(dirs.config, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
  /** Where the program keeps its store. */
  dirs.appData = path.join(dirs.data, 'org.kinloom.Kinloom');
  dirs.store = path.join(dirs.appData, 'kinloom.db');

  const env = { ...process.env };
  for (const key of Object.keys(env)) if (key.startsWith('XDG_')) delete env[key];
  Object.assign(env, {
    HOME: home,
    XDG_DATA_HOME: dirs.data,
    XDG_CONFIG_HOME: dirs.config,
    XDG_CACHE_HOME: dirs.cache,
    XDG_RUNTIME_DIR: dirs.runtime,
    // Quiet and predictable: no accessibility bus, no GPU.
    NO_AT_BRIDGE: '1',
    LIBGL_ALWAYS_SOFTWARE: '1',
    LANG: 'C.UTF-8',
  });
  return { dirs, env, remove: () => rmSync(root, { recursive: true, force: true }) };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForDriver(port, child, log) {
  const deadline = Date.now() + 20_000;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited (${child.exitCode}):\n${log()}`);
    try {
      const response = await fetch(`http://127.0.0.1:${port}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`WebKitWebDriver did not start:\n${log()}`);
}

/**
 * Starts kinloom-e2e through WebKitWebDriver and waits until the document has
 * loaded and `invoke` is in place.
 *
 * Options:
 * - `prepare(dirs, env)`: runs before the program starts (seed a store, a
 *   file in Downloads, a desktop setting in env, ...).
 * - `home`: reuse a home made by `makeHome()` (for example to start twice on
 *   the same store); it is then not removed by `close()`.
 *
 * Returns { driver, dirs, env, invoke(name, args), close(), log() }.
 */
export async function startSession({ prepare, home } = {}) {
  const owned = !home;
  const h = home ?? makeHome();
  if (prepare) await prepare(h.dirs, h.env);

  const port = await freePort();
  let output = '';
  const child = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    env: h.env,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  child.stdout.on('data', (d) => (output += d));
  child.stderr.on('data', (d) => (output += d));
  const log = () => output;

  let driver;
  try {
    await waitForDriver(port, child, log);
    driver = await new Builder()
      .disableEnvironmentOverrides()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        // Must equal the name the program gives its automation session.
        browserName: 'kinloom',
        'webkitgtk:browserOptions': { binary: e2eBinary, args: [] },
      })
      .build();
    await driver.wait(
      () => driver.executeScript('return document.readyState === "complete" && !!window.__KINLOOM__'),
      20_000,
      'the document did not load',
    );
  } catch (error) {
    child.kill('SIGTERM');
    if (owned) h.remove();
    error.message += `\n--- WebKitWebDriver and program output ---\n${output}`;
    throw error;
  }

  let closed = false;
  return {
    driver,
    dirs: h.dirs,
    env: h.env,
    home: h,
    log,
    /** Calls the bridge from the page; resolves with {ok, value} or {ok:false, error}. */
    invoke: (name, args) => invokeIn(driver, name, args),
    async close() {
      if (closed) return;
      closed = true;
      try {
        await driver.quit();
      } catch {
        // the program may already be gone
      }
      await stop(child);
      if (owned) h.remove();
    },
  };
}

function stop(child) {
  if (child.exitCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
    child.once('exit', () => {
      clearTimeout(timer);
      resolve();
    });
    child.kill('SIGTERM');
  });
}

/**
 * Runs window.__KINLOOM__.invoke(name, args) in the page. The settled value
 * comes back as {ok: true, value} or {ok: false, error, kind}: the rejection's
 * text and kind, and `error` is the text also for a rejection that is no Error.
 */
export async function invokeIn(driver, name, args) {
  return driver.executeAsyncScript(
    `const [name, args, done] = arguments;
     window.__KINLOOM__.invoke(name, args).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, error: error instanceof Error ? error.message : error, kind: error?.kind ?? null }));`,
    name,
    args,
  );
}

/** Polls `check` (sync or async) until it gives a truthy value, which it returns. */
export async function waitFor(check, what, timeout = 10_000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

/**
 * A `prepare` for startSession that sets GNOME's colour-scheme key
 * ('prefer-dark' or 'default'), read through GLib's keyfile settings backend.
 */
export function desktopColorScheme(scheme) {
  return (dirs, env) => {
    const settings = path.join(dirs.config, 'glib-2.0', 'settings');
    mkdirSync(settings, { recursive: true });
    writeFileSync(path.join(settings, 'keyfile'), `[org/gnome/desktop/interface]\ncolor-scheme='${scheme}'\n`);
    env.GSETTINGS_BACKEND = 'keyfile';
  };
}
