// The root view. Its state lives in one hook per domain (state/use-*.ts), called here so that
// it stays at the root; this file only composes the views, the players and the dialogs over it.
// The hooks are called in a fixed order: the start-up commands go out in the order of their effects.

import { IntakeLayer } from './intake/IntakeLayer';
import { RegistrationLayer } from './intake/RegistrationLayer';
import { useDropRouter } from './state/use-drop-router';
import { useRegistration } from './state/use-registration';
import { AudioPlayerBar } from './player/AudioPlayerBar';
import { currentRecord } from './player/queue';
import { VideoPlayer } from './player/VideoPlayer';
import { AboutDialog, DocumentModal } from './settings/AboutDialog';
import { LibraryImportConfirm, LibraryImportDialog } from './settings/LibraryImportDialog';
import { privacyPolicyText } from './settings/privacy-policy';
import { SettingsModal } from './settings/SettingsModal';
import { useEditingActions } from './state/editing-actions';
import { tagEditorItem, useDialogs } from './state/use-dialogs';
import { useDrag } from './state/use-drag';
import { useExchange } from './state/use-exchange';
import { useFilters } from './state/use-filters';
import { useIntake } from './state/use-intake';
import { useLibrary } from './state/use-library';
import { useLists } from './state/use-lists';
import { useNavigation } from './state/use-navigation';
import { usePlayback } from './state/use-playback';
import { usePlaylists } from './state/use-playlists';
import { usePreferences } from './state/use-preferences';
import { useSelection } from './state/use-selection';
import { useSettings } from './state/use-settings';
import { useStartUp } from './state/use-start-up';
import { useTags } from './state/use-tags';
import { CategoriesView } from './library/categories/CategoriesView';
import { ConfirmationDialog } from './library/dialogs/Confirmations';
import { ItemContextMenu } from './library/dialogs/ItemContextMenu';
import { StartupWarningsDialog } from './library/dialogs/StartupWarningsDialog';
import { TagEditorModal } from './library/dialogs/TagEditorModal';
import { LibraryDnd } from './library/dnd/LibraryDnd';
import { FoldersView } from './library/folders/FoldersView';
import { Header } from './library/header/Header';
import { Sidebar } from './library/sidebar/Sidebar';
import { FilterChipBar } from './library/videos/FilterChipBar';
import { VideosView } from './library/videos/VideosView';

export function App() {
  const preferences = usePreferences();
  const { mediaType, thumbnailSize } = preferences;
  const library = useLibrary();
  const { allVideos, refreshKey } = library;
  const tags = useTags();
  const playlists = usePlaylists(mediaType);
  const filters = useFilters();
  const lists = useLists(allVideos, library.firstScreen, mediaType, playlists, filters);
  const { currentList } = lists;
  const selection = useSelection(currentList, library.reloadLibrary);
  const drag = useDrag();
  const playback = usePlayback(mediaType);
  const dialogs = useDialogs();
  const registration = useRegistration({ reloadLibrary: library.reloadLibrary });
  const intake = useIntake({ library, tags, lists, selection, playback, registration });
  const settings = useSettings();
  const navigation = useNavigation({ library, playlists, filters, selection, playback, intake, currentList });
  const { openVideo, currentView } = navigation;
  const exchange = useExchange({ library, tags, playlists, filters, navigation });
  const actions = useEditingActions({ library, tags, filters, playlists, selection, navigation, playback, dialogs });
  useDropRouter({
    setDragging: registration.setDragging,
    addDroppedPaths: registration.addDroppedPaths,
    reloadLibrary: library.reloadLibrary,
    reloadTags: tags.reloadTags,
    loadFolderThumbnails: library.loadFolderThumbnails,
    renewRefreshKey: library.renewRefreshKey,
    setToolPath: settings.setToolPath,
  });
  useStartUp({ library, tags, playlists, dialogs });

  const { audioItem } = playback;
  const editedItem = tagEditorItem(dialogs.tagEditor, openVideo, audioItem, allVideos);

  const mainView = openVideo ? (
    <VideoPlayer
      video={openVideo}
      allVideos={allVideos}
      queue={currentList}
      onBack={() => void navigation.openMedia(null)}
      onSelectVideo={(video) => void navigation.openMedia(video)}
      onRemoveTag={actions.removeTagFromOpenItem}
      onUpdateRating={actions.updateRating}
      autoPlayNext={playback.autoPlayNext}
      autoPlayMode={playback.autoPlayMode}
      onCyclePlaybackMode={playback.cyclePlaybackMode}
      onRename={actions.renameItem}
      onRelink={(videoId) => void navigation.relinkItem(videoId)}
      onRegenerateThumbnail={() => library.reloadLibrary().then(library.renewRefreshKey)}
      playlists={playlists.playlists}
      onAddToPlaylist={actions.addItemToPlaylist}
      onRemoveFromPlaylist={actions.removeItemFromPlaylist}
      onOpenSettings={settings.openSettings}
      onOpenTagEditor={() => dialogs.openTagEditor(openVideo.id)}
      onMetadataRefreshed={() => void library.reloadLibrary()}
    />
  ) : (
    <div className="flex min-w-0 flex-1 flex-col overflow-hidden">
      {filters.selectedTags.length > 0 && (
        <FilterChipBar
          selectedTags={filters.selectedTags}
          onClearTags={filters.clearTags}
          onRemoveTag={filters.removeTag}
        />
      )}
      {currentView === 'videos' && (
        <VideosView
          currentList={currentList}
          firstCards={lists.firstCards}
          revealItemId={navigation.returningTo}
          allVideos={allVideos}
          mediaType={mediaType}
          thumbnailSize={thumbnailSize}
          refreshKey={refreshKey}
          showHoverPreview={preferences.showHoverPreview}
          missingVideoIds={library.missingVideoIds}
          libraryLoading={library.libraryLoading}
          searchText={filters.searchText}
          selectedTags={filters.selectedTags}
          activePlaylistId={playlists.activePlaylistId}
          playlists={playlists.playlists}
          selectedFolder={filters.selectedFolder}
          ratingFilter={filters.ratingFilter}
          sortKey={filters.sortKey}
          sortOrder={filters.sortOrder}
          addingTagIds={selection.addingTagIds}
          scanRunning={registration.scanRunning}
          scanProgress={registration.scanProgress}
          bulkRegenerateProgress={intake.bulkRegenerateProgress}
          selectedIds={selection.selectedIds}
          deleteSelectMode={selection.deleteSelectMode}
          batchThumbnailMode={selection.batchThumbnailMode}
          bulkTagMode={selection.bulkTagMode}
          bulkTag={selection.bulkTag}
          draggedTag={drag.draggedTag}
          draggedVideo={drag.draggedVideo}
          onSetSortKey={filters.setSortKey}
          onSetSortOrder={filters.setSortOrder}
          onSetRatingFilter={filters.setRatingFilter}
          onClearPlaylist={navigation.clearPlaylist}
          onClearFolder={() => filters.setSelectedFolder(null)}
          onToggleSelection={selection.toggleSelection}
          onSetSelection={selection.setSelectedIds}
          onSetDeleteSelectMode={selection.setDeleteSelectMode}
          onSetBatchThumbnailMode={selection.setBatchThumbnailMode}
          onCloseSelection={selection.closeSelection}
          onApplyBulkTag={selection.applySelectedBulkTag}
          onRequestDelete={dialogs.requestItemDeletion}
          onRequestRegenerate={intake.openBulkDialog}
          onOpenItem={(video) => void navigation.openMedia(video)}
          onContextMenu={dialogs.openContextMenu}
          onRequestThumbnailClear={dialogs.requestThumbnailClear}
        />
      )}
      {currentView === 'categories' && (
        <CategoriesView
          tags={tags.tags}
          loading={tags.tagsLoading || library.libraryLoading}
          categoryOrder={tags.categoryOrder}
          selectedTags={filters.selectedTags}
          showNoTags={filters.showNoTags}
          currentList={currentList}
          itemsByTag={lists.itemsByTag}
          thumbnailSize={thumbnailSize}
          refreshKey={refreshKey}
          selectedCategory={tags.selectedCategory}
          lastOpenedTagId={navigation.lastOpenedTagId}
          onSelectCategory={tags.setSelectedCategory}
          onOpenTag={navigation.openTagFilter}
          onSetCardImage={(tag) => void intake.setTagCardImage(tag.id)}
          onDeleteTag={actions.requestTagDeletion}
          onContextMenu={dialogs.openContextMenu}
          onRequestThumbnailClear={dialogs.requestThumbnailClear}
        />
      )}
      {currentView === 'folders' && (
        <FoldersView
          loading={library.libraryLoading}
          folderGroups={lists.folderGroups}
          sortedFolders={lists.sortedFolders}
          selectedTags={filters.selectedTags}
          showNoTags={filters.showNoTags}
          folderThumbnails={library.folderThumbnails}
          missingFolderPaths={library.missingFolderPaths}
          mediaType={mediaType}
          thumbnailSize={thumbnailSize}
          refreshKey={refreshKey}
          lastOpenedFolder={navigation.lastOpenedFolder}
          unregisteredCounts={intake.unregisteredCounts}
          unregisteredScanRunning={intake.unregisteredScanRunning}
          onOpenFolder={(folder) => void navigation.openFolderFilter(folder)}
          onSetCardImage={(folder) => void intake.setFolderCardImage(folder)}
          onRequestDelete={dialogs.requestItemDeletion}
          onOpenFolderNewFiles={(folder) => void intake.openFolderNewFiles(folder)}
          onScanUnregistered={() => void intake.scanUnregisteredCounts()}
          onContextMenu={dialogs.openContextMenu}
          onRequestThumbnailClear={dialogs.requestThumbnailClear}
        />
      )}
    </div>
  );

  return (
    <LibraryDnd
      allVideos={allVideos}
      openVideo={openVideo}
      activePlaylistId={playlists.activePlaylistId}
      playlistVideoIds={playlists.playlistVideoIds}
      categoryOrder={tags.categoryOrder}
      draggedTag={drag.draggedTag}
      draggedVideo={drag.draggedVideo}
      dragOverValid={drag.dragOverValid}
      onDraggedTagChange={drag.setDraggedTag}
      onDraggedVideoChange={drag.setDraggedVideo}
      onDragOverValidChange={drag.setDragOverValid}
      onCategoryOrderChange={tags.reorderCategories}
      onPlaylistVideoIdsChange={playlists.setPlaylistVideoIds}
      loadPlaylistVideos={playlists.loadPlaylistVideos}
      reloadPlaylists={playlists.reloadPlaylists}
      reloadLibrary={library.reloadLibrary}
      onOpenVideoTagAdded={(tag) =>
        navigation.updateOpenVideo((video) => (video ? { ...video, tags: [...video.tags, tag] } : video))
      }
    >
      <div className="flex h-full flex-col bg-background text-text-primary">
        <Header
          currentView={currentView}
          openVideo={openVideo}
          mediaType={mediaType}
          searchText={filters.searchText}
          thumbnailSize={thumbnailSize}
          theme={preferences.theme}
          scanRunning={registration.scanRunning}
          addRunning={registration.addRunning}
          onGoHome={navigation.goHome}
          onSetMediaType={preferences.setMediaType}
          onSearchTextChange={filters.setSearchText}
          onSetThumbnailSize={preferences.setThumbnailSize}
          onScanFolder={registration.scanFolder}
          onAddFiles={registration.addFiles}
          onToggleTheme={preferences.toggleTheme}
          onOpenSettings={settings.openSettings}
        />
        <div className="flex min-h-0 flex-1">
          <Sidebar
            videos={currentList}
            tags={tags.tags}
            showNoTags={filters.showNoTags}
            selectedTags={filters.selectedTags}
            currentView={currentView}
            activePlaylistId={playlists.activePlaylistId}
            mediaType={mediaType}
            playlists={playlists.playlists}
            playlistCounts={playlists.playlistCounts}
            tagCounts={lists.tagCounts}
            tagsLoading={tags.tagsLoading}
            libraryLoading={library.libraryLoading}
            categoryOrder={tags.categoryOrder}
            collapsedCategories={tags.collapsedCategories}
            addingTagIds={selection.addingTagIds}
            onNavigate={navigation.navigateTo}
            onToggleShowNoTags={filters.toggleShowNoTags}
            onToggleTag={filters.toggleTag}
            onToggleCollapse={tags.toggleCategoryCollapse}
            onAddTag={actions.handleAddTag}
            onCreateTag={actions.createTag}
            onCreateCategory={tags.createCategory}
            onDeleteTag={actions.requestTagDeletion}
            onRenameTag={actions.renameTag}
            onDeleteCategory={actions.requestCategoryDeletion}
            onRenameCategory={actions.renameCategory}
            onCreatePlaylist={actions.createPlaylist}
            onDeletePlaylist={actions.requestPlaylistDeletion}
            onRenamePlaylist={actions.renamePlaylist}
            onSelectPlaylist={navigation.selectPlaylist}
          />
          {mainView}
        </div>
        {audioItem && (
          <AudioPlayerBar
            video={audioItem}
            queue={playback.audioQueue}
            autoPlayNext={playback.autoPlayNext}
            autoPlayMode={playback.autoPlayMode}
            onCyclePlaybackMode={playback.cyclePlaybackMode}
            onClose={playback.closeAudio}
            onSelectTrack={(track) => playback.updateAudioItem(currentRecord(track, allVideos))}
            onUpdateRating={actions.updateRating}
            onRelink={(videoId) => void navigation.relinkItem(videoId)}
            onRename={actions.renameItem}
            onUpdateMetadata={actions.updateAudioMetadata}
            externalPlayerPath={settings.externalPlayerPath}
            onOpenSettings={settings.openSettings}
            onOpenTagEditor={() => dialogs.openTagEditor(audioItem.id)}
          />
        )}
      </div>
      {editedItem && dialogs.tagEditor && (
        <TagEditorModal
          item={editedItem}
          tags={tags.tags}
          categoryOrder={tags.categoryOrder}
          openCategories={dialogs.tagEditor.openCategories}
          onToggleCategory={dialogs.toggleTagEditorCategory}
          onToggleTag={(tag, add) => void actions.toggleItemTag(editedItem.id, tag, add)}
          onClose={dialogs.closeTagEditor}
        />
      )}
      {dialogs.confirmation && (
        <ConfirmationDialog
          confirmation={dialogs.confirmation}
          playlistMediaCount={playlists.mediaCountOf}
          onCancel={dialogs.closeConfirmation}
          onConfirm={() => void actions.confirm()}
        />
      )}
      {dialogs.contextMenu && (
        <ItemContextMenu
          menu={dialogs.contextMenu}
          activePlaylist={playlists.activePlaylist}
          onClose={dialogs.closeContextMenu}
          onImageFromClipboard={actions.imageFromClipboard}
          onRemoveFromPlaylist={actions.removeItemFromPlaylist}
        />
      )}
      {dialogs.startupWarnings.length > 0 && (
        <StartupWarningsDialog warnings={dialogs.startupWarnings} onAcknowledge={dialogs.acknowledgeStartupWarnings} />
      )}
      {settings.settingsOpen && (
        <SettingsModal
          autoPlayNext={playback.autoPlayNext}
          autoPlayMode={playback.autoPlayMode}
          onSetAutoPlayNext={playback.setContinuation}
          onChooseAutoPlayMode={playback.chooseAutoPlayMode}
          showHoverPreview={preferences.showHoverPreview}
          onToggleHoverPreview={preferences.toggleHoverPreview}
          useQuadThumbnail={settings.useQuadThumbnail}
          onToggleQuadThumbnail={settings.toggleQuadThumbnail}
          thumbnailQuality={settings.thumbnailQuality}
          onChooseThumbnailQuality={settings.chooseThumbnailQuality}
          toolPaths={{
            expanded: settings.toolPathsExpanded,
            onToggle: settings.toggleToolPaths,
            ffmpeg: { path: settings.ffmpegPath, check: settings.ffmpegCheck, onChange: settings.changeFfmpegPath },
            externalPlayer: {
              path: settings.externalPlayerPath,
              check: settings.externalPlayerCheck,
              onChange: settings.changeExternalPlayerPath,
            },
          }}
          exchange={{
            lastExportAt: exchange.lastExportAt,
            onExportTags: () => void exchange.exportTags(),
            onImportTags: () => void exchange.importTags(),
            onExportLibrary: () => void exchange.exportLibrary(),
            onImportLibrary: () => void exchange.chooseImport(),
          }}
          onOpenAppDataFolder={settings.openAppDataFolder}
          onOpenPrivacyPolicy={settings.openPrivacyPolicy}
          onOpenAbout={() => void settings.openAbout()}
          onClose={settings.closeSettings}
        />
      )}
      <IntakeLayer
        intake={intake}
        showDropOverlay={registration.dragging && currentView === 'videos' && !settings.settingsOpen}
        selectedCount={selection.selectedIds.length}
      />
      <RegistrationLayer
        registration={registration}
        ffmpegInUse={settings.ffmpegStatus === 'valid'}
        externalPlayerPath={settings.externalPlayerPath}
        onOpenToolSettings={settings.openToolPathSettings}
      />
      {settings.aboutOpen && (
        <AboutDialog licensesText={settings.licensesText} codecSupport={registration.codecSupport} onClose={settings.closeAbout} />
      )}
      {settings.documentMode === 'view-privacy' && (
        <DocumentModal text={privacyPolicyText} onClose={settings.closeDocument} />
      )}
      {exchange.importDialogOpen && exchange.importPreview && (
        <LibraryImportDialog
          sourcePath={exchange.importSourcePath}
          preview={exchange.importPreview}
          rules={exchange.importRules}
          importing={exchange.importing}
          onChangeRule={exchange.changeRule}
          onAddRule={exchange.addRule}
          onRemoveRule={exchange.removeRule}
          onConfirm={exchange.openImportConfirm}
          onClose={exchange.closeImportDialog}
        />
      )}
      {exchange.importConfirmOpen && exchange.importPreview && (
        <LibraryImportConfirm
          preview={exchange.importPreview}
          importing={exchange.importing}
          onCancel={exchange.closeImportConfirm}
          onReplace={exchange.runImport}
        />
      )}
    </LibraryDnd>
  );
}
