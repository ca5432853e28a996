// What narrows and orders the Videos view: search, tag names, the untagged switch, folder,
// rating and sort.

import { useMemo, useState } from 'react';
import { noIds } from '../lib/collections';
import type { RatingFilter, SortKey, SortOrder } from '../model/current-list';
import type { Setter } from './state';

export type Filters = ReturnType<typeof useFilters>;

export function useFilters() {
  const [searchText, setSearchText] = useState('');
  const [selectedTags, setSelectedTags] = useState<readonly string[]>(noIds);
  const [showNoTags, setShowNoTags] = useState(false);
  const [selectedFolder, setSelectedFolder] = useState<string | null>(null);
  const [ratingFilter, setRatingFilter] = useState<RatingFilter>('all');
  const [sortKey, setSortKey] = useState<SortKey>('title');
  const [sortOrder, setSortOrder] = useState<SortOrder>('asc');

  const edits = useMemo(() => tagFilterEdits({ setSelectedTags, setShowNoTags }), []);

  return {
    searchText,
    setSearchText,
    selectedTags,
    showNoTags,
    setShowNoTags,
    selectedFolder,
    setSelectedFolder,
    ratingFilter,
    setRatingFilter,
    sortKey,
    setSortKey,
    sortOrder,
    setSortOrder,
    ...edits,
  };
}

interface TagFilterSetters {
  setSelectedTags: Setter<readonly string[]>;
  setShowNoTags: Setter<boolean>;
}

/** The tag filter: selected names in the order they were chosen, or the untagged items instead. */
export function tagFilterEdits({ setSelectedTags, setShowNoTags }: TagFilterSetters) {
  return {
    toggleTag(name: string) {
      setShowNoTags(false);
      setSelectedTags((names) => (names.includes(name) ? names.filter((n) => n !== name) : [...names, name]));
    },
    /** Adds the name unless it is already selected. */
    selectTag(name: string) {
      setSelectedTags((names) => (names.includes(name) ? names : [...names, name]));
      setShowNoTags(false);
    },
    removeTag(name: string) {
      setSelectedTags((names) => names.filter((n) => n !== name));
    },
    clearTags() {
      setSelectedTags(noIds);
    },
    /** Showing the untagged items drops the selected names. */
    toggleShowNoTags(on: boolean) {
      setShowNoTags(on);
      if (on) setSelectedTags(noIds);
    },
    /** After the core renamed a tag, the filter follows the new name. */
    renameTag(from: string, to: string) {
      setSelectedTags((names) => names.map((n) => (n === from ? to : n)));
    },
    /** After the core deleted tags, their names leave the filter. */
    dropTags(names: ReadonlySet<string>) {
      setSelectedTags((selected) => selected.filter((name) => !names.has(name)));
    },
  };
}
