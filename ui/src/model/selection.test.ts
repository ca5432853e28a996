import { describe, expect, it, vi } from 'vitest';
import type { Tag, Video } from '../lib/records';
import { applyBulkTag, selectionAction, type BulkTagSteps } from './selection';

const tag: Tag = { id: 't1', name: 'Live', category: 'genre', representativeThumbnail: null };
const item = (id: string, tags: Tag[] = []) => ({ id, tags }) as unknown as Video;
const list = [item('a'), item('b', [tag]), item('c'), item('d')];

function recordingSteps(sendBulkAdd: BulkTagSteps['sendBulkAdd']) {
  const log: string[] = [];
  const steps: BulkTagSteps = {
    markAdding: (id, adding) => log.push(`${adding ? 'mark' : 'unmark'} ${id}`),
    sendBulkAdd: (id, ids) => {
      log.push(`send ${id} ${ids.join(',')}`);
      return sendBulkAdd(id, ids);
    },
    endBulkTagMode: () => log.push('end'),
    reloadLibrary: async () => {
      log.push('reload');
    },
  };
  return { log, steps };
}

describe('applyBulkTag', () => {
  it('sends the selected items lacking the tag in list order, then ends the mode and reloads', async () => {
    const { log, steps } = recordingSteps(async () => null);
    await applyBulkTag(tag, ['d', 'b', 'a', 'gone'], list, steps);
    expect(log).toEqual(['mark t1', 'send t1 a,d', 'unmark t1', 'end', 'reload']);
  });

  it('ends the mode and reloads without a call when every selected item has the tag', async () => {
    const { log, steps } = recordingSteps(async () => null);
    await applyBulkTag(tag, ['b'], list, steps);
    expect(log).toEqual(['mark t1', 'unmark t1', 'end', 'reload']);
  });

  it('keeps the mode and the selection and passes the failure on when the call fails', async () => {
    const { log, steps } = recordingSteps(() => Promise.reject('database is locked'));
    await expect(applyBulkTag(tag, ['a'], list, steps)).rejects.toBe('database is locked');
    expect(log).toEqual(['mark t1', 'send t1 a', 'unmark t1']);
  });

  it('does nothing without a tag or a selection', async () => {
    const send = vi.fn();
    const { log, steps } = recordingSteps(send);
    await applyBulkTag(null, ['a'], list, steps);
    await applyBulkTag(tag, [], list, steps);
    expect(log).toEqual([]);
  });
});

describe('selectionAction', () => {
  it.each([
    [{ deleteSelectMode: true, batchThumbnailMode: true, bulkTagMode: true }, 'delete'],
    [{ deleteSelectMode: false, batchThumbnailMode: true, bulkTagMode: true }, 'regenerate'],
    [{ deleteSelectMode: false, batchThumbnailMode: false, bulkTagMode: true }, 'bulk-tag'],
    [{ deleteSelectMode: false, batchThumbnailMode: false, bulkTagMode: false }, null],
  ])('%j offers %s', (modes, action) => {
    expect(selectionAction(modes)).toBe(action);
  });
});
