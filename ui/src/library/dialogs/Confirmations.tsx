// The confirmations of destructive actions. Confirming closes the dialog before the
// action's command is answered.

import { capitalizeFirst } from '../../lib/format';
import type { Playlist } from '../../lib/records';
import type {
  Confirmation,
  PendingCategoryDeletion,
  PendingItemDeletion,
  PendingTagDeletion,
  PendingThumbnailClear,
} from '../../state/use-dialogs';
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
import { layers } from '../../lib/layers';

interface Choice {
  onCancel: () => void;
  onConfirm: () => void;
}

function TagDeletionConfirm({ pending, ...choice }: Choice & { pending: PendingTagDeletion }) {
  return (
    <ConfirmDialog
      layer={layers.settings}
      closeOnBackdrop
      title="タグの削除"
      confirmLabel="削除"
      testId="tag-deletion"
      {...choice}
    >
      <p>
        タグ <span className="font-semibold text-accent">「{pending.name}」</span> を削除してもよろしいですか？
      </p>
      <p>{tagDeletionNote(pending.count)}</p>
    </ConfirmDialog>
  );
}

function CategoryDeletionConfirm({ pending, ...choice }: Choice & { pending: PendingCategoryDeletion }) {
  return (
    <ConfirmDialog
      layer={layers.notice}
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

function PlaylistDeletionConfirm({
  playlist,
  mediaCount,
  ...choice
}: Choice & { playlist: Playlist; mediaCount: number }) {
  return (
    <ConfirmDialog
      layer={layers.notice}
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

function ItemDeletionConfirm({ pending, ...choice }: Choice & { pending: PendingItemDeletion }) {
  return (
    <ConfirmDialog
      layer={layers.settings}
      closeOnBackdrop
      title="動画の削除"
      confirmLabel="削除"
      testId="item-deletion"
      {...choice}
    >
      <p>{itemDeletionQuestion(pending.label)}</p>
    </ConfirmDialog>
  );
}

function ClearThumbnailConfirm({ pending, ...choice }: Choice & { pending: PendingThumbnailClear }) {
  return (
    <ConfirmDialog
      layer={layers.settings}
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

/** Shows the waiting confirmation; the playlist's media count is read as it stands now. */
export function ConfirmationDialog({
  confirmation,
  playlistMediaCount,
  ...choice
}: Choice & { confirmation: Confirmation; playlistMediaCount: (playlistId: string) => number }) {
  switch (confirmation.kind) {
    case 'tag-deletion':
      return <TagDeletionConfirm pending={confirmation.tag} {...choice} />;
    case 'category-deletion':
      return <CategoryDeletionConfirm pending={confirmation.category} {...choice} />;
    case 'playlist-deletion':
      return (
        <PlaylistDeletionConfirm
          playlist={confirmation.playlist}
          mediaCount={playlistMediaCount(confirmation.playlist.id)}
          {...choice}
        />
      );
    case 'item-deletion':
      return <ItemDeletionConfirm pending={confirmation.items} {...choice} />;
    case 'thumbnail-clear':
      return <ClearThumbnailConfirm pending={confirmation.thumbnail} {...choice} />;
  }
}
