// The core's pinyin (the tool named as argument) against pinyin-pro, read as
// the document reads names: every Han code point alone (a family name) and
// after a Latin letter (any other character), and every two-character family
// name the document knows.
import { spawnSync } from 'node:child_process';
import { COMPOUND_SURNAMES, characterReading, hanCodePoints, surnameReading } from './readings.mjs';

const tool = process.argv[2];
const run = (args, input) => {
  const out = spawnSync(tool, args, { input, encoding: 'utf8', maxBuffer: 256 * 1024 * 1024 });
  if (out.status !== 0) {
    console.error(out.stderr);
    process.exit(1);
  }
  return out.stdout.split('\n').slice(0, -1);
};

let failed = 0;
const fail = (text) => {
  failed += 1;
  if (failed <= 20) console.error(text);
};

const han = hanCodePoints();
const coreHan = run(['--han'], '').map((line) => Number.parseInt(line, 16));
if (coreHan.join(',') !== han.join(',')) fail(`Han code points: core ${coreHan.length}, the document ${han.length}`);

const own = (ch) => characterReading(ch) || ch;
const asSurname = (ch) => {
  const read = surnameReading(ch);
  return read.length === 1 ? read[0] : own(ch);
};
const cases = [];
for (const cp of han) {
  const ch = String.fromCodePoint(cp);
  cases.push([ch, asSurname(ch)], [`A${ch}`, own(ch)]);
}
for (const name of new Set(COMPOUND_SURNAMES)) {
  const read = surnameReading(name);
  cases.push([`${name}一`, `${read.length === 2 ? read.join(' ') : [...name].map(own).join(' ')} ${own('一')}`]);
}
const answers = run([], cases.map(([name]) => `${name}\n`).join(''));
cases.forEach(([name, want], i) => {
  if (answers[i] !== want) fail(`${name}: core "${answers[i]}", pinyin-pro "${want}"`);
});
console.log(`${cases.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
