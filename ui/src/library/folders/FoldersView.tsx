import { Folder, LoaderCircle, RefreshCw, Search } from 'lucide-react';
import { useMemo, type MouseEvent } from 'react';
import { lastPiece } from '../../lib/path-names';
import type { Video } from '../../lib/records';
import type { Dialogs } from '../../state/use-dialogs';
import type { Filters } from '../../state/use-filters';
import type { Intake } from '../../state/use-intake';
import type { Library } from '../../state/use-library';
import type { Lists } from '../../state/use-lists';
import type { Navigation } from '../../state/use-navigation';
import type { Preferences } from '../../state/use-preferences';
import { cardImageSource, cardImageUrl, useAnswerStamp } from '../categories/card-image';
import {
  ClearImageButton,
  DeleteButton,
  itemCountText,
  SetImageButton,
  TileButton,
  TileImage,
  TileLayout,
  TilePlaceholders,
  useReturnHighlight,
} from '../categories/tile-parts';
import { emptyFoldersText, folderDeletionLabel, missingFolderTitle, shownFolders } from '../../model/folder-tiles';

export interface FoldersViewProps {
  /** Until the library has arrived: placeholders instead of "no folders". */
  library: Pick<Library, 'libraryLoading' | 'folderThumbnails' | 'missingFolderPaths' | 'refreshKey'>;
  lists: Pick<Lists, 'folderGroups' | 'sortedFolders'>;
  /** The tag filter narrows the folders shown; search, rating and folder filter do not. */
  filters: Pick<Filters, 'selectedTags' | 'showNoTags'>;
  preferences: Pick<Preferences, 'thumbnailSize'>;
  /** A folder click checks the folder, sets the folder filter and shows the Videos view. */
  navigation: Pick<Navigation, 'lastOpenedFolder' | 'openFolderFilter'>;
  intake: Pick<
    Intake,
    | 'unregisteredCounts'
    | 'unregisteredScanRunning'
    | 'scanUnregisteredCounts'
    | 'openFolderNewFiles'
    | 'setFolderCardImage'
  >;
  dialogs: Pick<Dialogs, 'requestItemDeletion' | 'openContextMenu' | 'requestThumbnailClear'>;
}

const noItems: readonly Video[] = [];

export function FoldersView(props: FoldersViewProps) {
  const { sortedFolders, folderGroups } = props.lists;
  const { selectedTags, showNoTags } = props.filters;
  const { thumbnailSize } = props.preferences;
  const { unregisteredScanRunning } = props.intake;
  const folders = useMemo(
    () => shownFolders(sortedFolders, folderGroups, selectedTags, showNoTags),
    [sortedFolders, folderGroups, selectedTags, showNoTags],
  );
  const stamp = useAnswerStamp(props.library.folderThumbnails, props.library.refreshKey);
  useReturnHighlight('data-folder-drop', props.navigation.lastOpenedFolder);

  return (
    <div className="flex-1 overflow-auto p-6">
      <div className="mb-1 flex items-center justify-between gap-4">
        <h2 className="text-2xl font-bold">Folders</h2>
        <button
          type="button"
          title="登録済み全フォルダをスキャンして未登録ファイルの件数をバッジ表示します"
          disabled={unregisteredScanRunning || sortedFolders.length === 0}
          onClick={() => void props.intake.scanUnregisteredCounts()}
          className="flex items-center gap-2 rounded-lg bg-surface px-3 py-1.5 text-sm hover:bg-surface-hover disabled:opacity-50"
        >
          {unregisteredScanRunning ? <LoaderCircle size={16} className="animate-spin" /> : <RefreshCw size={16} />}
          未登録ファイルをスキャン
        </button>
      </div>
      <p className="mb-6 text-sm text-text-secondary">
        フォルダをクリックすると動画を絞り込みます。画像をドロップするとカスタムサムネを設定できます。
      </p>
      {props.library.libraryLoading ? (
        <TilePlaceholders size={thumbnailSize} />
      ) : folders.length === 0 ? (
        <p className="py-12 text-center text-text-secondary">{emptyFoldersText(sortedFolders)}</p>
      ) : (
        <TileLayout size={thumbnailSize}>
          {folders.map((folder) => (
            <FolderTile
              key={folder}
              folder={folder}
              items={folderGroups.get(folder) ?? noItems}
              stamp={stamp}
              row={thumbnailSize === 'detail'}
              view={props}
            />
          ))}
        </TileLayout>
      )}
    </div>
  );
}

function FolderTile({
  folder,
  items,
  stamp,
  row,
  view,
}: {
  folder: string;
  items: readonly Video[];
  stamp: number;
  row: boolean;
  view: FoldersViewProps;
}) {
  const { intake, dialogs } = view;
  const missing = view.library.missingFolderPaths.has(folder);
  const unregistered = missing ? 0 : (intake.unregisteredCounts[folder] ?? 0);
  const cardImage = view.library.folderThumbnails[folder];
  const source = cardImageSource(cardImage, items);
  const name = lastPiece(folder);
  const open = () => void view.navigation.openFolderFilter(folder);
  const openNewFiles = () => void intake.openFolderNewFiles(folder);
  const openMenu = (event: MouseEvent) => {
    event.preventDefault();
    dialogs.openContextMenu({ kind: 'folder', folderPath: folder, x: event.clientX, y: event.clientY });
  };
  const requestDelete = () => {
    if (items.length > 0) {
      dialogs.requestItemDeletion({
        ids: items.map((item) => item.id),
        label: folderDeletionLabel(folder, items.length),
      });
    }
  };

  const image = (
    <TileImage url={source && cardImageUrl(source, stamp)} fallback={<Folder size={row ? 20 : 40} />} row={row}>
      {cardImage && (
        <ClearImageButton onClick={() => dialogs.requestThumbnailClear({ kind: 'folder', folderPath: folder })} />
      )}
    </TileImage>
  );
  const buttons = (
    <div className="flex shrink-0 items-center">
      <TileButton title="フォルダ内の新規ファイルを取り込む" onClick={openNewFiles}>
        <Search size={16} />
      </TileButton>
      <SetImageButton onClick={() => void intake.setFolderCardImage(folder)} />
      <DeleteButton title="フォルダ内の動画をアプリから削除" onClick={requestDelete} />
    </div>
  );
  const missingBadge = missing && (
    <span className="shrink-0 rounded bg-red-600 px-1.5 py-0.5 text-xs font-semibold text-white">⚠ リンク切れ</span>
  );
  const unregisteredBadge = unregistered > 0 && (
    <button
      type="button"
      title={`未登録ファイル ${unregistered} 件 — クリックで取り込み`}
      onClick={(event) => {
        event.stopPropagation();
        openNewFiles();
      }}
      className="shrink-0 rounded bg-yellow-500 px-1.5 py-0.5 text-xs font-semibold text-black hover:bg-yellow-400"
    >
      +{unregistered} 未登録
    </button>
  );
  const dimmed = missing ? 'opacity-60 grayscale' : '';
  const nameText = (
    <p className="cursor-pointer truncate font-medium" title={folder} onClick={row ? undefined : open}>
      {name}
    </p>
  );

  if (row) {
    return (
      <div
        data-folder-drop={folder}
        title={missing ? missingFolderTitle(folder) : folder}
        onClick={open}
        onContextMenu={openMenu}
        className={`flex cursor-pointer items-center gap-3 rounded-lg border bg-surface p-2 hover:bg-surface-hover ${
          missing ? 'border-red-600' : 'border-transparent'
        }`}
      >
        {/* The badges follow the name, so that the pictures of all rows stay in one column. */}
        <div className={`shrink-0 ${dimmed}`}>{image}</div>
        <div className="flex min-w-0 flex-1 items-center gap-2">
          <div className={`min-w-0 ${dimmed}`}>{nameText}</div>
          {missingBadge}
          {unregisteredBadge}
        </div>
        <div className={`flex shrink-0 items-center gap-3 ${dimmed}`}>
          <span className="text-sm text-text-secondary">{itemCountText(items.length)}</span>
          {buttons}
        </div>
      </div>
    );
  }
  return (
    <div
      data-folder-drop={folder}
      title={missing ? missingFolderTitle(folder) : undefined}
      onContextMenu={openMenu}
      className={`group relative rounded-xl border bg-surface p-2 transition-colors ${
        missing ? 'border-red-600' : 'border-surface-hover hover:border-accent'
      }`}
    >
      {missing && <div className="absolute top-3 right-3 z-10">{missingBadge}</div>}
      {unregistered > 0 && <div className="absolute top-3 left-3 z-10">{unregisteredBadge}</div>}
      <div className={missing ? `${dimmed} hover:opacity-80` : ''}>
        <div className="cursor-pointer" onClick={open}>
          {image}
        </div>
        {/* The name has a line of its own: beside three buttons a narrow tile left it a letter or two. */}
        <div className="mt-2">
          {nameText}
          {/* On a tile too narrow for both, the buttons wrap below the count. */}
          <div className="flex flex-wrap items-center gap-x-1">
            <p className="whitespace-nowrap text-xs text-text-secondary">{itemCountText(items.length)}</p>
            <div className="ml-auto">{buttons}</div>
          </div>
        </div>
      </div>
    </div>
  );
}
