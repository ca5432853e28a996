// Does a value the page writes to browser storage just before its window closes survive to the next start?
//
//   node scripts/close-after-write.mjs close 50     # the window closes right after the write
//   node scripts/close-after-write.mjs sigterm 50   # ... and the app gets SIGTERM right after the close
//
// Each try starts the app on the same data folder, reads the value the try before wrote, writes a new
// one and closes at once. Run it beside `stress-ng --cpu 8` for a loaded machine. REELKEEP_BIN names
// the app, as for the end-to-end tests.
import { startApp, freshDataHome } from '../tests/e2e/harness.mjs';

const [mode, tries] = [process.argv[2], Number(process.argv[3] ?? 50)];
if (!['close', 'sigterm'].includes(mode) || !(tries > 0)) {
  console.error('usage: close-after-write.mjs close|sigterm TRIES');
  process.exit(2);
}

const dataHome = freshDataHome();
let written = null;
let kept = 0;
let signalled = 0;
const lost = [];
for (let attempt = 0; attempt <= tries; attempt++) {
  const app = await startApp({ dataHome });
  const read = await app.driver.executeScript("return localStorage.getItem('rkp_closeProbe')");
  if (written !== null) {
    if (read === written) kept++;
    else lost.push(`try ${attempt}: read ${JSON.stringify(read)}, written ${JSON.stringify(written)}`);
  }
  if (attempt === tries) {
    await app.close();
    break;
  }
  written = `try ${attempt + 1} of ${tries}`;
  await app.driver.executeScript('localStorage.setItem("rkp_closeProbe", arguments[0])', written);
  if (mode === 'sigterm') {
    // Every other try the signal goes out as soon as the close is asked for, not once it is answered.
    const closing = app.driver.close().catch(() => {});
    if (attempt % 2 === 0) await closing;
    const pid = app.appPid();
    if (pid !== undefined) {
      process.kill(pid, 'SIGTERM');
      signalled++;
    }
    await closing;
  }
  await app.close();
}
for (const line of lost) console.log(line);
const reached = mode === 'sigterm' ? ` (the signal found the app still running ${signalled} times)` : '';
console.log(`${mode}: ${kept} kept, ${lost.length} lost of ${tries}${reached}`);
