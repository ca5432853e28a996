// The confirmations of destructive actions. Confirming closes the dialog before the
// action's command is answered.

import { capitalizeFirst } from '../../lib/format';
import type { Playlist } from '../../lib/records';
import type { PendingItemDeletion, PendingThumbnailClear } from '../view-props';
import { ConfirmDialog } from './ConfirmDialog';
import {
  categoryDeletionLead,
  categoryDeletionTagCount,
  itemDeletionQuestion,
  playlistDeletionLead,
  playlistDeletionMedia,
  tagDeletionNote,
  thumbnailClearName,
  thumbnailClearText,
} from './dialog-texts';

export interface PendingTagDeletion {
  id: string;
  name: string;
  count: number;
}

export interface PendingCategoryDeletion {
  category: string;
  tagCount: number;
}

interface Choice {
  onCancel: () => void;
  onConfirm: () => void;
}

export function TagDeletionConfirm({ pending, ...choice }: Choice & { pending: PendingTagDeletion }) {
  return (
    <ConfirmDialog layer={200} closeOnBackdrop title="タグの削除" confirmLabel="削除" testId="tag-deletion" {...choice}>
      <p>
        タグ <span className="font-semibold text-accent">「{pending.name}」</span> を削除してもよろしいですか？
      </p>
      <p>{tagDeletionNote(pending.count)}</p>
    </ConfirmDialog>
  );
}

export function CategoryDeletionConfirm({ pending, ...choice }: Choice & { pending: PendingCategoryDeletion }) {
  return (
    <ConfirmDialog
      layer={400}
      closeOnBackdrop={false}
      title="カテゴリを削除"
      subtitle={capitalizeFirst(pending.category)}
      confirmLabel="削除"
      testId="category-deletion"
      {...choice}
    >
      <p>{categoryDeletionLead(pending.category)}</p>
      {pending.tagCount > 0 && (
        <p>
          カテゴリ内のタグも全て消されます。
          <br />
          <span className="text-red-500">{categoryDeletionTagCount(pending.tagCount)}</span>
        </p>
      )}
      <p>宜しいですか？</p>
    </ConfirmDialog>
  );
}

export function PlaylistDeletionConfirm({
  playlist,
  mediaCount,
  ...choice
}: Choice & { playlist: Playlist; mediaCount: number }) {
  return (
    <ConfirmDialog
      layer={400}
      closeOnBackdrop={false}
      title="プレイリストを削除"
      subtitle={playlist.name}
      confirmLabel="削除"
      testId="playlist-deletion"
      {...choice}
    >
      <p>{playlistDeletionLead(playlist.name)}</p>
      {mediaCount > 0 && <p>{playlistDeletionMedia(mediaCount)}</p>}
      <p>宜しいですか？</p>
    </ConfirmDialog>
  );
}

export function ItemDeletionConfirm({ pending, ...choice }: Choice & { pending: PendingItemDeletion }) {
  return (
    <ConfirmDialog layer={200} closeOnBackdrop title="動画の削除" confirmLabel="削除" testId="item-deletion" {...choice}>
      <p>{itemDeletionQuestion(pending.label)}</p>
    </ConfirmDialog>
  );
}

export function ClearThumbnailConfirm({ pending, ...choice }: Choice & { pending: PendingThumbnailClear }) {
  return (
    <ConfirmDialog
      layer={200}
      closeOnBackdrop
      title="サムネイルの解除"
      confirmLabel="解除"
      testId="thumbnail-clear"
      {...choice}
    >
      <p>
        <span className="font-semibold text-accent">「{thumbnailClearName(pending)}」</span>
        {thumbnailClearText(pending)}
      </p>
    </ConfirmDialog>
  );
}
