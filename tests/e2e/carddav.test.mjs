// The address-book sync as a user meets it in the real window: connect to a
// Radicale server on this machine, choose the address book, sync, then see a
// person added on the server (as a phone would) appear in the contact list.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { clickButton, texts, waitForTexts } from './lib/page.mjs';
import { startSession, waitFor } from './lib/session.mjs';

const css = (selector) => By.css(selector);
const USER = 'alice';
const PASSWORD = '通讯录-密码';

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function startRadicale() {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'kinloom-e2e-radicale-'));
  const port = await freePort();
  writeFileSync(path.join(dir, 'users'), `${USER}:${PASSWORD}\n`);
  writeFileSync(
    path.join(dir, 'config'),
    `[server]\nhosts = 127.0.0.1:${port}\n[auth]\ntype = htpasswd\nhtpasswd_filename = ${path.join(dir, 'users')}\n` +
      `htpasswd_encryption = plain\n[storage]\nfilesystem_folder = ${path.join(dir, 'collections')}\n` +
      '[rights]\ntype = owner_only\n[web]\ntype = none\n[logging]\nlevel = warning\n',
  );
  const child = spawn('radicale', ['--config', path.join(dir, 'config')], { stdio: 'ignore' });
  const url = `http://127.0.0.1:${port}/`;
  const auth = `Basic ${Buffer.from(`${USER}:${PASSWORD}`).toString('base64')}`;
  const request = (method, href, body, headers = {}) =>
    fetch(new URL(href, url), { method, body, headers: { Authorization: auth, ...headers } });
  await waitFor(async () => {
    try {
      return (await request('OPTIONS', '/')).status < 500;
    } catch {
      return false;
    }
  }, 'Radicale to listen');
  return {
    url,
    request,
    stop() {
      child.kill('SIGTERM');
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

async function openPage(driver, label) {
  for (const row of await driver.findElements(css('.nav-row'))) {
    if ((await row.getText()) === label) {
      await row.click();
      await waitFor(async () => (await texts(driver, '.page-title'))[0] === label, `the ${label} page`);
      return;
    }
  }
  throw new Error(`no ${label} row`);
}

describe('address-book sync', () => {
  let server;
  let app;
  let driver;
  before(async () => {
    server = await startRadicale();
    const made = await server.request(
      'MKCOL',
      '/alice/contacts/',
      '<?xml version="1.0" encoding="utf-8"?><D:mkcol xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">' +
        '<D:set><D:prop><D:resourcetype><D:collection/><C:addressbook/></D:resourcetype>' +
        '<D:displayname>手机通讯录</D:displayname></D:prop></D:set></D:mkcol>',
      { 'Content-Type': 'application/xml; charset=utf-8' },
    );
    assert.equal(made.status, 201);
    app = await startSession();
    driver = app.driver;
    await driver.wait(until.elementLocated(css('input[placeholder="确认密码"]')), 10_000);
    await driver.findElement(css('input[placeholder="主密码"]')).sendKeys('master-password-1');
    await driver.findElement(css('input[placeholder="确认密码"]')).sendKeys('master-password-1');
    await driver.findElement(css('.auth-submit')).click();
    await driver.wait(until.elementLocated(css('.sidebar')), 10_000);
    assert.equal((await app.invoke('create_contact', { req: { name: '张三', phone: '13800000000' } })).ok, true);
  });
  after(async () => {
    await app?.close();
    server?.stop();
  });

  test('connect, choose the book, sync, and a card added on the server appears', async () => {
    await openPage(driver, '设置');
    await driver.findElement(css('input[name="carddav_url"]')).sendKeys(server.url);
    await driver.findElement(css('input[name="carddav_username"]')).sendKeys(USER);
    await driver.findElement(css('input[name="carddav_password"]')).sendKeys(PASSWORD);
    await clickButton(driver, '连接');
    await waitForTexts(driver, '.carddav-book', ['手机通讯录'], 'the address books found');
    await clickButton(driver, '手机通讯录');
    await waitFor(
      async () => /^上次同步：今天 \d\d:\d\d，更新 1 人$/.test((await texts(driver, '.carddav-last'))[0] ?? ''),
      'the first sync',
      30_000,
    );
    const account = await app.invoke('carddav_get_account', {});
    assert.equal(account.value.addressbook, '/alice/contacts/');
    assert.ok(!JSON.stringify(account.value).includes(PASSWORD));

    const card = ['BEGIN:VCARD', 'VERSION:3.0', 'UID:phone-li-si', 'FN:李四', 'N:李;四;;;', 'TEL:13900000000', 'END:VCARD', ''];
    const put = await server.request('PUT', '/alice/contacts/li-si.vcf', card.join('\r\n'), {
      'Content-Type': 'text/vcard; charset=utf-8',
    });
    assert.equal(put.status, 201);
    await clickButton(driver, '立即同步');
    await waitFor(
      async () => /，更新 1 人$/.test((await texts(driver, '.carddav-last'))[0] ?? '') && (await texts(driver, '.carddav-sync'))[0] === '立即同步',
      'the second sync',
      30_000,
    );
    await openPage(driver, '联系人');
    await waitFor(async () => (await texts(driver, '.contact-name')).includes('李四'), '李四 in the contact list');
    assert.deepEqual((await texts(driver, '.contact-name')).sort(), ['张三', '李四'].sort());
  });
});
