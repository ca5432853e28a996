import { ArrowLeft, Music, Play } from 'lucide-react';
import { useCallback, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { reportFailure } from '../lib/message-box';
import type { Video } from '../lib/records';
import '../library/videos/videos.css';
import type { EditingActions } from '../state/editing-actions';
import type { Dialogs } from '../state/use-dialogs';
import type { Library } from '../state/use-library';
import type { Lists } from '../state/use-lists';
import type { Navigation } from '../state/use-navigation';
import type { Playback } from '../state/use-playback';
import type { Playlists } from '../state/use-playlists';
import type { Settings as SettingsState } from '../state/use-settings';
import { BookmarkStrip } from './BookmarkStrip';
import { ControlBar } from './ControlBar';
import { CountdownOverlay } from './CountdownOverlay';
import { FailureScreens } from './FailureScreens';
import { FrameMenu } from './FrameMenu';
import { PlayerInfoPanel } from './PlayerInfoPanel';
import { RelatedList } from './RelatedList';
import { SeekBar } from './SeekBar';
import { ThumbnailButton, ThumbnailPicker } from './ThumbnailPicker';
import { frameStep, isFieldTarget, jumpStep, playerKeyBinding, type PlayerKeyAction } from './controls';
import { useAutoHidingControls } from './use-auto-hiding-controls';
import { useBookmarks } from './use-bookmarks';
import { failureScreen, useMediaFailure } from './use-media-failure';
import { useContinuation } from './use-continuation';
import { useWindowKeyDown } from './use-media-control';
import { useMetadataRefresh } from './use-metadata-refresh';
import { useThumbnailPicker } from './use-thumbnail-picker';
import { useVideoElement } from './use-video-element';
import './player.css';

export interface VideoPlayerProps {
  /** The open item. */
  video: Video;
  library: Pick<Library, 'allVideos' | 'reloadLibrary' | 'renewRefreshKey'>;
  /** `currentList`, the list the library views show, is the player's queue. */
  lists: Pick<Lists, 'currentList'>;
  navigation: Pick<Navigation, 'openMedia' | 'relinkItem'>;
  playback: Pick<Playback, 'autoPlayNext' | 'autoPlayMode' | 'cyclePlaybackMode'>;
  playlists: Pick<Playlists, 'playlists'>;
  actions: Pick<
    EditingActions,
    'removeTagFromOpenItem' | 'updateRating' | 'renameItem' | 'addItemToPlaylist' | 'removeItemFromPlaylist'
  >;
  settings: Pick<SettingsState, 'externalPlayerPath' | 'openSettings'>;
  dialogs: Pick<Dialogs, 'openTagEditor'>;
}

/**
 * The player view: the picture with its own control bar, keys and screens, the information panel
 * under it and the related items beside it.
 */
export function VideoPlayer(props: VideoPlayerProps) {
  const { video, playback, actions, settings } = props;
  const latestProps = useRef(props);
  latestProps.current = props;

  const box = useRef<HTMLDivElement>(null);
  const [theaterMode, setTheaterMode] = useState(false);
  const [frameMenu, setFrameMenu] = useState<{ x: number; y: number } | null>(null);

  const { url, failure, handleMediaError, watchPictureSize, checkPictureSize } = useMediaFailure(video);
  const screen = failureScreen(failure);
  const selectVideo = useCallback((item: Video) => void latestProps.current.navigation.openMedia(item), []);
  const continuation = useContinuation({
    video,
    allVideos: props.library.allVideos,
    queue: props.lists.currentList,
    autoPlayNext: playback.autoPlayNext,
    autoPlayMode: playback.autoPlayMode,
    onSelectVideo: selectVideo,
  });
  const player = useVideoElement({
    video,
    failure: { handleMediaError, watchPictureSize, checkPictureSize },
    mediaEnded: continuation.mediaEnded,
  });
  const { media, memory, isPlaying, togglePlayPause, skip } = player;
  const bookmarks = useBookmarks(video.id, media);
  const picker = useThumbnailPicker({
    video,
    media,
    // Resolves once the library shows the new thumbnail.
    onThumbnailChanged: () => {
      const { reloadLibrary, renewRefreshKey } = latestProps.current.library;
      return reloadLibrary().then(renewRefreshKey);
    },
    // The captures seek the element; the position it was set back to is the one to keep.
    onPositionRestored: (id, time) => {
      memory.see(id, time);
      void memory.save(true);
    },
  });
  const controls = useAutoHidingControls(isPlaying);

  useMetadataRefresh(video, () => void latestProps.current.library.reloadLibrary());

  const toggleFullscreen = useCallback(() => {
    if (document.fullscreenElement) {
      void document.exitFullscreen();
      return;
    }
    box.current?.requestFullscreen().catch((error: Error) => {
      console.error(`Error attempting to enable full-screen mode: ${error.message}`);
    });
  }, []);

  const addBookmark = useCallback(() => void bookmarks.add(), [bookmarks.add]);
  const relink = (videoId: string) => void props.navigation.relinkItem(videoId);

  // The item being left is saved before another opens.
  const openNext = async () => {
    continuation.cancelCountdown();
    const next = continuation.nextItem;
    await memory.save(true);
    if (next) selectVideo(next);
  };
  const openRelated = async (item: Video) => {
    await memory.save(true);
    selectVideo(item);
  };

  const keyActions: Record<PlayerKeyAction, () => void> = {
    togglePlay: togglePlayPause,
    frameBack: () => player.stepFrame(-frameStep),
    frameForward: () => player.stepFrame(frameStep),
    back10: () => skip(-jumpStep),
    forward10: () => skip(jumpStep),
    volumeUp: () => player.stepVolume(1),
    volumeDown: () => player.stepVolume(-1),
    mute: player.toggleMute,
    fullscreen: toggleFullscreen,
    theater: () => setTheaterMode((on) => !on),
    bookmark: addBookmark,
  };
  useWindowKeyDown((event) => {
    const binding = isFieldTarget(event.target) ? undefined : playerKeyBinding(event.key);
    if (!binding || !media()) return;
    if (binding.prevent) event.preventDefault();
    keyActions[binding.action]();
  });

  const mediaEvents = {
    ...player.events,
    onClick: togglePlayPause,
    onContextMenu: (event: ReactMouseEvent) => {
      event.preventDefault();
      setFrameMenu({ x: event.clientX, y: event.clientY });
    },
  };

  const copyFrameToClipboard = () => {
    const element = media();
    if (!element || element.videoWidth === 0 || element.videoHeight === 0) return;
    const report = (error: unknown) => {
      reportFailure('クリップボードへのコピーに失敗しました', error, {
        log: '[VideoPlayer] copy frame to clipboard failed:',
      });
    };
    try {
      const canvas = document.createElement('canvas');
      canvas.width = element.videoWidth;
      canvas.height = element.videoHeight;
      canvas.getContext('2d')?.drawImage(element, 0, 0);
      // The clipboard takes the image only within the click's activation: the item is made here,
      // holding the picture still being encoded.
      const png = new Promise<Blob>((resolve, reject) =>
        canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('toBlob returned null'))), 'image/png'),
      );
      navigator.clipboard.write([new ClipboardItem({ 'image/png': png })]).catch(report);
    } catch (error) {
      report(error);
    }
  };

  return (
    <section className="rk-rise-in flex min-w-0 flex-1 flex-col overflow-hidden" data-testid="video-player">
      <header className="flex h-14 shrink-0 items-center border-b border-surface-hover px-4">
        <button
          type="button"
          className="flex items-center gap-2 rounded-lg px-3 py-1.5 hover:bg-surface-hover"
          onClick={() => void props.navigation.openMedia(null)}
        >
          <ArrowLeft size={18} />
          Back to List
        </button>
      </header>
      <div className="flex-1 overflow-y-auto p-6">
        <div className={`flex gap-6 transition-all duration-300 ${theaterMode ? 'flex-col' : 'flex-wrap'}`}>
          <div className={`flex flex-col gap-4 ${theaterMode ? 'w-full' : 'min-w-[50%] flex-[1_1_600px]'}`}>
            <div
              ref={box}
              className={`rk-player-box relative overflow-hidden rounded-xl border border-surface-hover bg-black transition-all duration-300 ${theaterMode ? 'h-[75vh] w-full' : 'rk-player-box-normal mx-auto w-full'}`}
              onMouseMove={controls.reveal}
              onMouseLeave={controls.hide}
              data-testid="player-box"
            >
              {screen ? (
                <FailureScreens
                  screen={screen}
                  video={video}
                  detectedCodec={failure.detectedCodec}
                  externalPlayerPath={settings.externalPlayerPath}
                  onRelink={relink}
                  onOpenSettings={settings.openSettings}
                />
              ) : (
                url && (
                  <video
                    key={`${video.id}\n${url}`}
                    ref={player.attach}
                    src={url}
                    crossOrigin="anonymous"
                    autoPlay
                    className="absolute inset-0 h-full w-full object-contain"
                    data-testid="player-media"
                    {...mediaEvents}
                  />
                )
              )}
              {video.mediaType === 'audio' && !screen && (
                <div className="pointer-events-none absolute inset-0 flex flex-col items-center justify-center gap-4 bg-gradient-to-b from-accent/30 via-background to-surface">
                  <div className="flex h-32 w-32 items-center justify-center rounded-full bg-surface-hover">
                    <Music size={56} />
                  </div>
                  <p className="max-w-[80%] truncate text-2xl font-bold">{video.title}</p>
                </div>
              )}
              {!isPlaying && !screen && continuation.countdown === null && (
                <div className="pointer-events-none absolute inset-0 flex items-center justify-center bg-black/20">
                  <span className="flex h-16 w-16 items-center justify-center rounded-full bg-accent text-white">
                    <Play size={30} className="ml-1" />
                  </span>
                </div>
              )}
              <div
                className={`absolute inset-x-0 bottom-0 bg-gradient-to-t from-black/90 to-transparent p-4 transition-opacity duration-300 ${controls.visible ? 'opacity-100' : 'pointer-events-none opacity-0'}`}
                data-testid="control-bar"
              >
                <ControlBar
                  seekBar={
                    <SeekBar
                      duration={player.duration}
                      currentTime={player.currentTime}
                      bufferedEnd={player.bufferedEnd}
                      previewUrl={screen ? null : url}
                      onSeek={player.seekTo}
                      onStep={skip}
                    />
                  }
                  isPlaying={isPlaying}
                  currentTime={player.currentTime}
                  duration={player.duration}
                  volume={player.volume}
                  muted={player.muted}
                  rate={player.rate}
                  hasNext={continuation.nextItem !== null}
                  continuation={{ autoPlayNext: playback.autoPlayNext, autoPlayMode: playback.autoPlayMode }}
                  onRestart={() => player.seekTo(0)}
                  onTogglePlay={togglePlayPause}
                  onNext={() => void openNext()}
                  onVolumeChange={player.changeVolume}
                  onToggleMute={player.toggleMute}
                  onCycleContinuation={playback.cyclePlaybackMode}
                  onCycleRate={player.cycleRate}
                  onAddBookmark={addBookmark}
                  onToggleTheater={() => setTheaterMode((on) => !on)}
                  onToggleFullscreen={toggleFullscreen}
                />
              </div>
              {continuation.countdown !== null && continuation.countdownItem && (
                <CountdownOverlay
                  seconds={continuation.countdown}
                  next={continuation.countdownItem}
                  onCancel={continuation.cancelCountdown}
                />
              )}
            </div>
            <BookmarkStrip bookmarks={bookmarks.list} onJump={player.jumpTo} onDelete={bookmarks.remove} />
            <PlayerInfoPanel
              video={video}
              playlists={props.playlists.playlists}
              onRename={actions.renameItem}
              prepareRename={player.prepareRename}
              onUpdateRating={actions.updateRating}
              onRemoveTag={actions.removeTagFromOpenItem}
              onOpenTagEditor={() => props.dialogs.openTagEditor(video.id)}
              onAddToPlaylist={actions.addItemToPlaylist}
              onRemoveFromPlaylist={actions.removeItemFromPlaylist}
              onRelink={relink}
              thumbnailButton={
                video.mediaType !== 'audio' && (
                  <ThumbnailButton generating={picker.generating} onClick={() => void picker.start()} />
                )
              }
            />
          </div>
          <aside className={theaterMode ? 'w-full' : 'max-w-[420px] min-w-[300px] flex-[1_1_320px]'}>
            <RelatedList
              related={continuation.related}
              theaterMode={theaterMode}
              onOpen={(item) => void openRelated(item)}
            />
          </aside>
        </div>
      </div>
      {picker.open && (
        <ThumbnailPicker
          preset={picker.preset}
          currentFrameImage={picker.currentFrameImage}
          frameUnavailable={picker.frameUnavailable}
          quadImage={picker.quadImage}
          quadUnavailable={picker.quadUnavailable}
          saving={picker.saving}
          onChoose={(choice) => void picker.choose(choice)}
          onClose={picker.close}
        />
      )}
      {frameMenu && (
        <FrameMenu
          at={frameMenu}
          onClose={() => setFrameMenu(null)}
          onCopyFrame={copyFrameToClipboard}
          onAddBookmark={addBookmark}
        />
      )}
    </section>
  );
}
