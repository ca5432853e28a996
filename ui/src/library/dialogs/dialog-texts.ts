// The texts of the confirmations, with their inserted values.

import { lastNonEmptyPiece } from '../../lib/path-names';
import type { PendingThumbnailClear } from '../../state/use-dialogs';

export function tagDeletionQuestion(name: string): string {
  return `タグ 「${name}」 を削除してもよろしいですか？`;
}

export function tagDeletionNote(count: number): string {
  return `このタグは現在 ${count} 個 のファイルに紐づけられています。削除すると、これらのファイルからタグが解除されます。`;
}

export function categoryDeletionLead(category: string): string {
  return `カテゴリ「${category}」を削除します。`;
}

export function categoryDeletionTagCount(count: number): string {
  return `(削除されるタグ: ${count} 件)`;
}

export function playlistDeletionLead(name: string): string {
  return `プレイリスト「${name}」を削除します。`;
}

export function playlistDeletionMedia(count: number): string {
  return `登録中のメディア ${count} 件のリンクが解除されます (ファイル自体は残ります)。`;
}

export function itemDeletionQuestion(label: string): string {
  return `${label} を削除してもよろしいですか？この操作は取り消せません。動画はアプリ内からのみ削除されます（元のファイルは削除されません）。`;
}

export function selectedItemsLabel(count: number): string {
  return `選択された ${count} 本の動画`;
}

export function folderItemsLabel(folderName: string, count: number): string {
  return `「${folderName}」フォルダ内の ${count} 本の動画`;
}

export function thumbnailClearName(pending: PendingThumbnailClear): string {
  switch (pending.kind) {
    case 'video':
      return pending.video.title;
    case 'tag':
      return pending.displayName;
    case 'folder':
      return lastNonEmptyPiece(pending.folderPath);
  }
}

export function thumbnailClearText(pending: PendingThumbnailClear): string {
  return pending.kind === 'video'
    ? 'のカスタムサムネイル設定を解除し、自動生成のサムネに戻します。'
    : 'のカスタムサムネイル設定を解除します。';
}
