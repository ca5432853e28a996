import { bench, describe } from 'vitest';
import { nextAutoPlayItem, relatedVideos } from '../src/model/queue';
import { syntheticLibrary } from './library-fixture';

const library = syntheticLibrary(100_000);
const open = library[50_000]!;

// What the player works out once per opened item (and again only when the library or queue changes).
describe('player queue over 100,000 items', () => {
  bench('related items of the open item', () => {
    relatedVideos(open, library);
  });
  bench('next item in sequential mode', () => {
    nextAutoPlayItem(open, library, [], 'sequential');
  });
});
