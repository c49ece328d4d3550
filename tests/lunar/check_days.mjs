// Every day of the lunar table, as the core converts it (lunar-days, run with
// the path as argument), against lunar-javascript, from which it was made.
import { spawnSync } from 'node:child_process';
import lunar from 'lunar-javascript';

const { Solar } = lunar;
const run = spawnSync(process.argv[2], { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
if (run.status !== 0) {
  console.error(run.stderr);
  process.exit(1);
}
const lines = run.stdout.trim().split('\n');
let failed = 0;
for (const line of lines) {
  const [iso, year, month, day, leap] = line.split(' ');
  const [y, m, d] = iso.split('-').map(Number);
  const l = Solar.fromYmd(y, m, d).getLunar();
  const want = `${l.getYear()} ${Math.abs(l.getMonth())} ${l.getDay()} ${l.getMonth() < 0 ? 1 : 0}`;
  if (want !== `${year} ${month} ${day} ${leap}`) {
    failed += 1;
    if (failed <= 10) console.error(`${iso}: core ${year} ${month} ${day} ${leap}, lunar-javascript ${want}`);
  }
}
// The first and last day of the range: nothing dropped at either end.
const ends = `${lines[0].split(' ')[0]}..${lines.at(-1).split(' ')[0]}`;
if (ends !== '1900-01-31..2101-01-28') {
  failed += 1;
  console.error(`range ${ends}`);
}
console.log(`${lines.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
