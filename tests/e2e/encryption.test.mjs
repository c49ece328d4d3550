// The notebook encrypted at rest as a user meets it: set up, add people,
// quit; the files on disk show none of them; the next start unlocks with
// the same password and everything is there.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { makeHome, startSession } from './lib/session.mjs';

const PASSWORD = 'encrypted-at-rest-1';
const PEOPLE = ['甲乙丙丁', '戊己庚辛', 'Zed Unique Name'];
const WAIT = 15_000;

const field = (driver, placeholder) =>
  driver.wait(until.elementLocated(By.css(`input[placeholder="${placeholder}"]`)), WAIT);
const button = (driver, label) =>
  driver.wait(until.elementLocated(By.xpath(`//button[normalize-space(.)='${label}']`)), WAIT);

describe('the notebook on disk', () => {
  const home = makeHome();
  let app;
  after(async () => {
    await app?.close();
    home.remove();
  });

  test('set up and add people, then quit', async () => {
    app = await startSession({ home });
    await (await field(app.driver, '主密码')).sendKeys(PASSWORD);
    await (await field(app.driver, '确认密码')).sendKeys(PASSWORD);
    await (await button(app.driver, '创建密码')).click();
    await app.driver.wait(until.elementLocated(By.css('nav')), WAIT);
    for (const name of PEOPLE) {
      const reply = await app.invoke('create_contact', { req: { name, notes: `${name} 的备注` } });
      assert.equal(reply.ok, true, JSON.stringify(reply));
    }
    await app.close();
    app = undefined;
  });

  test('the store and its companions show no name and are no SQLite file', () => {
    const files = readdirSync(home.dirs.appData).filter((n) => n.startsWith('kinloom.db'));
    assert.ok(files.includes('kinloom.db'), files.join(', '));
    for (const name of files) {
      const bytes = readFileSync(path.join(home.dirs.appData, name));
      assert.equal(bytes.includes(Buffer.from('SQLite format 3')), false, name);
      for (const person of PEOPLE) assert.equal(bytes.includes(Buffer.from(person)), false, `${person} in ${name}`);
    }
    const key = JSON.parse(readFileSync(path.join(home.dirs.appData, 'kinloom.key'), 'utf8'));
    assert.deepEqual(Object.keys(key), ['version', 'cipher', 'salt', 'verifier', 'encrypted_data_key']);
    assert.equal(key.cipher, 'sqlcipher4');
  });

  test('the next start unlocks with the same password and shows everyone', async () => {
    app = await startSession({ home });
    await app.driver.wait(until.elementLocated(By.xpath(`//*[normalize-space(.)='输入主密码解锁']`)), WAIT);
    await (await field(app.driver, '主密码')).sendKeys(PASSWORD);
    await (await button(app.driver, '解锁')).click();
    await app.driver.wait(until.elementLocated(By.css('nav')), WAIT);
    await (
      await app.driver.wait(until.elementLocated(By.xpath(`//nav//*[normalize-space(.)='联系人']`)), WAIT)
    ).click();
    for (const person of PEOPLE) {
      await app.driver.wait(until.elementLocated(By.xpath(`//main//*[normalize-space(.)='${person}']`)), WAIT);
    }
    const reply = await app.invoke('get_contacts');
    assert.deepEqual(reply.value.map((c) => c.name).sort(), [...PEOPLE].sort());
  });
});
