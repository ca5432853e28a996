// The root view. Its state lives in one hook per domain (state/use-*.ts), called here so that
// it stays at the root; this file only composes the views, the players and the dialogs over it.
// The hooks are called in a fixed order: the start-up commands go out in the order of their effects.

import { IntakeLayer } from './intake/IntakeLayer';
import { RegistrationLayer } from './intake/RegistrationLayer';
import { useDropRouter } from './state/use-drop-router';
import { useRegistration } from './state/use-registration';
import { AudioPlayerBar } from './player/AudioPlayerBar';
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
  const { mediaType } = preferences;
  const library = useLibrary();
  const { allVideos } = library;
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
      library={library}
      lists={lists}
      navigation={navigation}
      playback={playback}
      playlists={playlists}
      actions={actions}
      settings={settings}
      dialogs={dialogs}
    />
  ) : (
    <div className="flex min-w-0 flex-1 flex-col overflow-hidden">
      {filters.selectedTags.length > 0 && <FilterChipBar filters={filters} />}
      {currentView === 'videos' && (
        <VideosView
          lists={lists}
          library={library}
          preferences={preferences}
          filters={filters}
          playlists={playlists}
          selection={selection}
          registration={registration}
          intake={intake}
          drag={drag}
          navigation={navigation}
          dialogs={dialogs}
        />
      )}
      {currentView === 'categories' && (
        <CategoriesView
          tags={tags}
          library={library}
          filters={filters}
          lists={lists}
          preferences={preferences}
          navigation={navigation}
          intake={intake}
          actions={actions}
          dialogs={dialogs}
        />
      )}
      {currentView === 'folders' && (
        <FoldersView
          library={library}
          lists={lists}
          filters={filters}
          preferences={preferences}
          navigation={navigation}
          intake={intake}
          dialogs={dialogs}
        />
      )}
    </div>
  );

  return (
    <LibraryDnd drag={drag} library={library} navigation={navigation} playlists={playlists} tags={tags}>
      <div className="flex h-full flex-col bg-background text-text-primary">
        <Header
          navigation={navigation}
          preferences={preferences}
          filters={filters}
          registration={registration}
          settings={settings}
        />
        <div className="flex min-h-0 flex-1">
          <Sidebar
            lists={lists}
            tags={tags}
            library={library}
            filters={filters}
            playlists={playlists}
            preferences={preferences}
            selection={selection}
            navigation={navigation}
            actions={actions}
          />
          {mainView}
        </div>
        {audioItem && (
          <AudioPlayerBar
            video={audioItem}
            library={library}
            playback={playback}
            navigation={navigation}
            actions={actions}
            settings={settings}
            dialogs={dialogs}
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
      {settings.settingsOpen && <SettingsModal settings={settings} exchange={exchange} />}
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
        <AboutDialog
          licensesText={settings.licensesText}
          codecSupport={registration.codecSupport}
          onClose={settings.closeAbout}
        />
      )}
      {settings.documentMode === 'view-privacy' && (
        <DocumentModal text={privacyPolicyText} onClose={settings.closeDocument} />
      )}
      {exchange.importDialogOpen && exchange.importPreview && (
        <LibraryImportDialog preview={exchange.importPreview} exchange={exchange} />
      )}
      {exchange.importConfirmOpen && exchange.importPreview && (
        <LibraryImportConfirm preview={exchange.importPreview} exchange={exchange} />
      )}
    </LibraryDnd>
  );
}
