import { bench, describe } from 'vitest';
import type { Tag } from '../src/lib/records';
import { relatedTags, tagsByCategory } from '../src/model/related-tags';
import { shownFolders } from '../src/model/folder-tiles';
import { libraryGroups, sortedFolders } from '../src/model/library-groups';
import { shownCategoryGroups } from '../src/model/sidebar-lists';
import { syntheticLibrary } from './library-fixture';

const library = syntheticLibrary(100_000);
const tags = [...new Map(library.flatMap((video) => video.tags).map((tag) => [tag.id, tag])).values()] as Tag[];
const order = [...new Set(tags.map((tag) => tag.category))];
const groups = libraryGroups(library, 'video').byFolder;
const folders = sortedFolders(groups);

// What the sidebar and the two views work out when the tag filter or the current list changes.
describe('sidebar and views over 100,000 items', () => {
  bench('category groups without a tag filter', () => {
    shownCategoryGroups(order, tagsByCategory(relatedTags(tags, [], library)), false);
  });
  bench('category groups with a tag selected', () => {
    shownCategoryGroups(order, tagsByCategory(relatedTags(tags, ['tag 7'], library)), true);
  });
  bench('folders holding an item with the selected tag', () => {
    shownFolders(folders, groups, ['tag 7'], false);
  });
});
