// The Videos view on a 100,000-item library: time to the grid's first screen (library answer
// included), the library answer's own round trip measured in the same run, and the most item
// elements in the document while the grid scrolls.
import { freshDataHome, startApp } from '../tests/e2e/harness.mjs';
import { seedManyItems } from '../tests/e2e/library-seed.mjs';

const count = 100_000;
const dataHome = freshDataHome();
seedManyItems(dataHome, count);
const app = await startApp({ dataHome });
try {
  const ready = Date.now();
  while (!(await app.inPage(() => document.querySelectorAll('[data-grid-item]').length > 0))) {
    await new Promise((done) => setTimeout(done, 20));
  }
  const firstScreen = Date.now() - ready;
  const figures = await app.inPage(async () => {
    const scroller = document.querySelector('[data-testid="videos-scroll"]');
    let most = 0;
    for (let step = 0; step <= 10; step++) {
      scroller.scrollTop = (step / 10) * scroller.scrollHeight;
      await new Promise((done) => setTimeout(done, 50));
      most = Math.max(most, document.querySelectorAll('[id^="video-container-"]').length);
    }
    return { most };
  });
  const answer = await app.inPage(async () => {
    const started = performance.now();
    await window.reelkeepTest.invoke('get_videos', {});
    return Math.round(performance.now() - started);
  });
  console.log(`grid, ${count} items:`);
  console.log(`  first screen ${firstScreen} ms after the page became ready`);
  console.log(`  the library answer alone (get_videos through the bridge): ${answer} ms`);
  console.log(`  so the first screen stands about ${Math.max(0, firstScreen - answer)} ms after the answer`);
  console.log(`  most item elements while scrolling: ${figures.most}`);
} finally {
  await app.close();
}
