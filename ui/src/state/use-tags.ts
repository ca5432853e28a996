// The tags, and the sidebar's category order and collapsed groups, which live in the settings
// and are stored as each change is made. The Categories view's chosen tab lives here too.

import { useCallback, useMemo, useRef, useState } from 'react';
import * as commands from '../lib/commands';
import { withMember } from '../lib/collections';
import type { Tag } from '../lib/records';
import { currentSetting, writeNameList } from '../lib/settings';
import { appendNewCategories, firstCategoryState, renameInOrder } from '../model/category-order';
import type { Setter } from './state';

export type Tags = ReturnType<typeof useTags>;

export function useTags() {
  const [tags, setTags] = useState<readonly Tag[]>([]);
  const [categoryOrder, setCategoryOrder] = useState<readonly string[]>([]);
  const [collapsedCategories, setCollapsedCategories] = useState<ReadonlySet<string>>(new Set<string>());
  const [selectedCategory, setSelectedCategory] = useState<string | null>(null);
  // True until the first `get_tags` has ended, successfully or not, so that no view says "no tags" before.
  const [tagsLoading, setTagsLoading] = useState(true);
  const categoryOrderLoaded = useRef(false);

  const edits = useMemo(() => categoryEdits({ setCategoryOrder, setCollapsedCategories, setSelectedCategory }), []);

  const reloadTags = useCallback(async () => {
    let answer: Tag[];
    try {
      answer = await commands.getTags();
    } catch (error) {
      console.error('Frontend: Error fetching tags:', error);
      return;
    } finally {
      setTagsLoading(false);
    }
    setTags(answer);
    if (!categoryOrderLoaded.current) {
      // An unreadable stored key counts as absent; the next write replaces it.
      const first = firstCategoryState(answer, currentSetting('categoryOrder'), currentSetting('collapsedCategories'));
      setCategoryOrder(first.order);
      setCollapsedCategories(first.collapsed);
      categoryOrderLoaded.current = true;
    } else if (answer.length > 0) {
      setCategoryOrder((order) => {
        const next = appendNewCategories(order, answer);
        writeNameList('categoryOrder', next);
        return next;
      });
    }
  }, []);

  return {
    tags,
    tagsLoading,
    categoryOrder,
    collapsedCategories,
    selectedCategory,
    setSelectedCategory,
    reloadTags,
    ...edits,
  };
}

interface CategorySetters {
  setCategoryOrder: Setter<readonly string[]>;
  setCollapsedCategories: Setter<ReadonlySet<string>>;
  setSelectedCategory: Setter<string | null>;
}

/** Changes to the category order and the collapsed groups, each stored as it is made. */
export function categoryEdits({ setCategoryOrder, setCollapsedCategories, setSelectedCategory }: CategorySetters) {
  return {
    /** A new order, from a drag in the sidebar. */
    reorderCategories(order: readonly string[]) {
      setCategoryOrder(order);
      writeNameList('categoryOrder', order);
    },

    toggleCategoryCollapse(category: string) {
      setCollapsedCategories((set) => {
        const next = withMember(set, category, !set.has(category));
        writeNameList('collapsedCategories', next);
        return next;
      });
    },

    /** A category without tags yet: it joins the order at the end, collapsed. */
    createCategory(name: string) {
      setCategoryOrder((order) => {
        if (order.includes(name)) return order;
        const next = [...order, name];
        writeNameList('categoryOrder', next);
        setCollapsedCategories((set) => {
          const collapsed = withMember(set, name, true);
          writeNameList('collapsedCategories', collapsed);
          return collapsed;
        });
        return next;
      });
    },

    /** After the core deleted a category: it leaves the order, the collapsed groups and the tab. */
    forgetCategory(category: string) {
      setCategoryOrder((order) => {
        const next = order.filter((name) => name !== category);
        writeNameList('categoryOrder', next);
        return next;
      });
      setCollapsedCategories((collapsed) => {
        if (!collapsed.has(category)) return collapsed;
        const next = withMember(collapsed, category, false);
        writeNameList('collapsedCategories', next);
        return next;
      });
      setSelectedCategory((selected) => (selected === category ? null : selected));
    },

    /**
     * After a library import (its stored keys already removed): the next reload takes the order
     * from the imported tags.
     */
    forgetCategoryOrder() {
      setCategoryOrder([]);
      setCollapsedCategories(new Set<string>());
      setSelectedCategory(null);
    },

    /** After the core renamed a category: the new name takes the old one's place everywhere. */
    renameCategoryLocally(from: string, to: string) {
      setCategoryOrder((order) => {
        const next = renameInOrder(order, from, to);
        writeNameList('categoryOrder', next);
        return next;
      });
      setCollapsedCategories((collapsed) => {
        if (!collapsed.has(from)) return collapsed;
        const next = new Set(collapsed);
        next.delete(from);
        next.add(to);
        writeNameList('collapsedCategories', next);
        return next;
      });
      setSelectedCategory((selected) => (selected === from ? to : selected));
    },
  };
}
