import { ArrowLeft, Music, Play } from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';
import * as commands from '../lib/commands';
import { nextPlaybackRate } from '../lib/format';
import { reportFailure } from '../lib/message-box';
import type { Playlist, Tag, Video } from '../lib/records';
import { readSetting, usableFfmpegPath, writeSetting, type AutoPlayMode } from '../lib/settings';
import '../library/videos/videos.css';
import { BookmarkStrip } from './BookmarkStrip';
import { ControlBar } from './ControlBar';
import { CountdownOverlay } from './CountdownOverlay';
import { FailureScreens } from './FailureScreens';
import { FrameMenu } from './FrameMenu';
import { PlayerInfoPanel } from './PlayerInfoPanel';
import { RelatedList } from './RelatedList';
import { SeekBar } from './SeekBar';
import { ThumbnailButton, ThumbnailPicker } from './ThumbnailPicker';
import {
  clamp,
  elementVolume,
  frameStep,
  isFieldTarget,
  jumpStep,
  playerKeyBinding,
  steppedVolume,
  type PlayerKeyAction,
} from './controls';
import { useBookmarks } from './use-bookmarks';
import { failureScreen, useMediaFailure } from './use-media-failure';
import { useContinuation } from './use-continuation';
import { usePlaybackPosition } from './use-playback-position';
import { useThumbnailPicker } from './use-thumbnail-picker';
import './player.css';

export interface VideoPlayerProps {
  video: Video;
  allVideos: readonly Video[];
  /** `currentList`: the list the library views show. */
  queue: readonly Video[];
  onBack: () => void;
  onSelectVideo: (video: Video) => void;
  onRemoveTag: (tag: Tag) => void;
  onUpdateRating: (videoId: string, rating: number) => void;
  autoPlayNext: boolean;
  autoPlayMode: AutoPlayMode;
  onCyclePlaybackMode?: () => void;
  onRename: (videoId: string, newName: string) => void;
  onRelink: (videoId: string) => void;
  /** After a change of the item's thumbnail; resolves once the library shows it. */
  onRegenerateThumbnail: (videoId: string) => Promise<void>;
  playlists: readonly Playlist[];
  onAddToPlaylist: (playlistId: string, videoId: string) => void;
  onRemoveFromPlaylist: (playlistId: string, videoId: string) => void;
  onOpenSettings: () => void;
  onOpenTagEditor: () => void;
  onMetadataRefreshed: () => void;
}

const controlsHideMs = 2_500;

/** Starts the element; the promise rejects when the web view refuses the start. */
const startPlayback = (element: HTMLMediaElement): Promise<void> => Promise.resolve(element.play());

/**
 * The player view: the picture with its own control bar, keys and screens, the information panel
 * under it and the related items beside it.
 *
 * The media element is made anew for every item and path, and its handlers carry the id of the item
 * it was made for: whatever it reports is recorded for that item, never for one opened after it.
 */
export function VideoPlayer(props: VideoPlayerProps) {
  const { video } = props;
  const latestProps = useRef(props);
  latestProps.current = props;

  const mediaRef = useRef<HTMLVideoElement | null>(null);
  const media = useCallback(() => mediaRef.current, []);
  const box = useRef<HTMLDivElement>(null);

  const [volume, setVolume] = useState(() => readSetting('volume'));
  const [muted, setMuted] = useState(false);
  const [rate, setRate] = useState(() => readSetting('playbackRate'));
  const [theaterMode, setTheaterMode] = useState(false);
  const [showControls, setShowControls] = useState(true);
  const [isPlaying, setIsPlaying] = useState(true);
  const [currentTime, setCurrentTime] = useState(0);
  const [duration, setDuration] = useState(video.duration);
  const [bufferedEnd, setBufferedEnd] = useState(0);
  const [frameMenu, setFrameMenu] = useState<{ x: number; y: number } | null>(null);
  // Set before a rename: the media reloads from its new path and stays paused if it was.
  const keepPausedAfterReload = useRef(false);
  const hideTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const latest = useRef({ volume, muted, rate, isPlaying, duration });
  latest.current = { volume, muted, rate, isPlaying, duration };

  const { url, failure, handleMediaError, watchPictureSize, checkPictureSize } = useMediaFailure(video);
  const screen = failureScreen(failure);
  const { memory, metadataArrived } = usePlaybackPosition(video, media);
  const bookmarks = useBookmarks(video.id, media);
  const picker = useThumbnailPicker({
    video,
    media,
    onThumbnailChanged: (id) => latestProps.current.onRegenerateThumbnail(id),
    // The captures seek the element; the position it was set back to is the one to keep.
    onPositionRestored: (id, time) => {
      memory.see(id, time);
      void memory.save(true);
    },
  });
  const selectVideo = useCallback((item: Video) => latestProps.current.onSelectVideo(item), []);
  const continuation = useContinuation({
    video,
    allVideos: props.allVideos,
    queue: props.queue,
    autoPlayNext: props.autoPlayNext,
    autoPlayMode: props.autoPlayMode,
    onSelectVideo: selectVideo,
  });

  // A new element (another item, a new path, a screen giving way) takes the player's volume and mute state.
  const attachMedia = useCallback((element: HTMLVideoElement | null) => {
    mediaRef.current = element;
    if (!element) return;
    element.volume = elementVolume(latest.current.volume);
    element.muted = latest.current.muted;
  }, []);

  // Opening an item; the element of the new item is already in place.
  useEffect(() => {
    keepPausedAfterReload.current = false;
    setIsPlaying(true);
    setCurrentTime(0);
    setDuration(video.duration);
    const element = mediaRef.current;
    if (element) {
      element.volume = elementVolume(latest.current.volume);
      startPlayback(element).catch(() => setIsPlaying(false));
    }
    // Only a change of item opens it anew; the record's other fields change under an open item.
  }, [video.id]);

  useMetadataRefresh(video, () => latestProps.current.onMetadataRefreshed());

  // ---- Playback operations ----
  const togglePlayPause = useCallback(() => {
    const element = mediaRef.current;
    if (!element) return;
    if (element.paused) {
      void startPlayback(element).catch(() => {});
      setIsPlaying(true);
    } else {
      element.pause();
      setIsPlaying(false);
    }
  }, []);

  const seekTo = useCallback((time: number) => {
    const element = mediaRef.current;
    if (!element || latest.current.duration === 0) return;
    element.currentTime = time;
    setCurrentTime(time);
  }, []);

  const stepBy = useCallback((seconds: number) => {
    const element = mediaRef.current;
    if (!element) return;
    element.currentTime = clamp(element.currentTime + seconds, 0, latest.current.duration);
  }, []);

  const applyVolume = useCallback((value: number) => {
    setVolume(value);
    writeSetting('volume', String(value));
    const element = mediaRef.current;
    if (element) element.volume = elementVolume(value);
  }, []);

  const changeVolume = useCallback(
    (value: number) => {
      applyVolume(value);
      if (value > 0 && latest.current.muted) {
        setMuted(false);
        if (mediaRef.current) mediaRef.current.muted = false;
      }
    },
    [applyVolume],
  );

  const toggleMute = useCallback(() => {
    const element = mediaRef.current;
    if (!element) return;
    element.muted = !element.muted;
    setMuted(element.muted);
  }, []);

  const cyclePlaybackRate = useCallback(() => {
    const next = nextPlaybackRate(latest.current.rate);
    setRate(next);
    writeSetting('playbackRate', String(next));
    if (mediaRef.current) mediaRef.current.playbackRate = next;
  }, []);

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

  /** A jump also starts playback when the player stands paused. */
  const jumpToBookmark = useCallback((time: number) => {
    const element = mediaRef.current;
    if (!element) return;
    element.currentTime = time;
    if (latest.current.isPlaying) return;
    void startPlayback(element).catch(() => {});
    setIsPlaying(true);
  }, []);

  // The position is saved before the file is renamed; a paused item stays paused once it reloads.
  const prepareRename = useCallback(async () => {
    await memory.save(true);
    keepPausedAfterReload.current = mediaRef.current?.paused ?? false;
  }, [memory]);

  const revealControls = useCallback(() => {
    setShowControls(true);
    clearTimeout(hideTimer.current);
    const wasPlaying = latest.current.isPlaying;
    hideTimer.current = setTimeout(() => {
      if (wasPlaying) setShowControls(false);
    }, controlsHideMs);
  }, []);
  useEffect(() => () => clearTimeout(hideTimer.current), []);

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

  // ---- Keyboard ----
  const runKey = (action: PlayerKeyAction, element: HTMLVideoElement) => {
    const pauseForStep = () => {
      if (!latest.current.isPlaying) return;
      element.pause();
      setIsPlaying(false);
    };
    const length = latest.current.duration;
    switch (action) {
      case 'togglePlay':
        return togglePlayPause();
      case 'frameBack':
        pauseForStep();
        element.currentTime = Math.max(0, element.currentTime - frameStep);
        return;
      case 'frameForward':
        pauseForStep();
        element.currentTime = Math.min(length, element.currentTime + frameStep);
        return;
      case 'back10':
        element.currentTime = Math.max(0, element.currentTime - jumpStep);
        return;
      case 'forward10':
        element.currentTime = Math.min(length, element.currentTime + jumpStep);
        return;
      case 'volumeUp':
        return applyVolume(steppedVolume(latest.current.volume, 1));
      case 'volumeDown':
        return applyVolume(steppedVolume(latest.current.volume, -1));
      case 'mute':
        return toggleMute();
      case 'fullscreen':
        return toggleFullscreen();
      case 'theater':
        return setTheaterMode((on) => !on);
      case 'bookmark':
        return addBookmark();
    }
  };
  const runKeyRef = useRef(runKey);
  runKeyRef.current = runKey;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (isFieldTarget(event.target)) return;
      const element = mediaRef.current;
      const binding = playerKeyBinding(event.key);
      if (!element || !binding) return;
      if (binding.prevent) event.preventDefault();
      runKeyRef.current(binding.action, element);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);

  // ---- The element's events, for the item it was made for ----
  const itemId = video.id;
  const mediaEvents = {
    onTimeUpdate: (event: { currentTarget: HTMLVideoElement }) => {
      const element = event.currentTarget;
      memory.see(itemId, element.currentTime);
      setCurrentTime(element.currentTime);
      if (element.buffered.length > 0) setBufferedEnd(element.buffered.end(element.buffered.length - 1));
      checkPictureSize(element);
      void memory.save();
    },
    onLoadedMetadata: (event: { currentTarget: HTMLVideoElement }) => {
      const element = event.currentTarget;
      setDuration(element.duration);
      element.playbackRate = latest.current.rate;
      metadataArrived(itemId);
      if (keepPausedAfterReload.current) {
        keepPausedAfterReload.current = false;
        element.pause();
        setIsPlaying(false);
      }
      watchPictureSize(element);
    },
    // Every pause, the one at the end of the media included, writes the position.
    onPause: (event: { currentTarget: HTMLVideoElement }) => {
      memory.see(itemId, event.currentTarget.currentTime);
      void memory.save(true);
    },
    onEnded: (event: { currentTarget: HTMLVideoElement }) => {
      const element = event.currentTarget;
      setIsPlaying(false);
      const goesOn = continuation.mediaEnded(() => {
        element.currentTime = 0;
        void startPlayback(element).catch(() => {});
      });
      if (goesOn) setIsPlaying(true);
    },
    onError: (event: { currentTarget: HTMLVideoElement }) => handleMediaError(event.currentTarget),
    onClick: togglePlayPause,
    onContextMenu: (event: ReactMouseEvent) => {
      event.preventDefault();
      setFrameMenu({ x: event.clientX, y: event.clientY });
    },
  };

  const copyFrameToClipboard = () => {
    setFrameMenu(null);
    const element = mediaRef.current;
    if (!element || element.videoWidth === 0 || element.videoHeight === 0) return;
    const report = (error: unknown) => {
      reportFailure('クリップボードへのコピーに失敗しました', error, { log: '[VideoPlayer] copy frame to clipboard failed:' });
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

  const controlsVisible = showControls || !isPlaying;
  return (
    <section className="rk-rise-in flex min-w-0 flex-1 flex-col overflow-hidden" data-testid="video-player">
      <header className="flex h-14 shrink-0 items-center border-b border-surface-hover px-4">
        <button type="button" className="flex items-center gap-2 rounded-lg px-3 py-1.5 hover:bg-surface-hover" onClick={props.onBack}>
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
              onMouseMove={revealControls}
              onMouseLeave={() => {
                if (isPlaying) setShowControls(false);
              }}
              data-testid="player-box"
            >
              {screen ? (
                <FailureScreens
                  screen={screen}
                  video={video}
                  detectedCodec={failure.detectedCodec}
                  onRelink={props.onRelink}
                  onOpenSettings={props.onOpenSettings}
                />
              ) : (
                url && (
                  <video
                    key={`${itemId}\n${url}`}
                    ref={attachMedia}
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
                className={`absolute inset-x-0 bottom-0 bg-gradient-to-t from-black/90 to-transparent p-4 transition-opacity duration-300 ${controlsVisible ? 'opacity-100' : 'pointer-events-none opacity-0'}`}
                data-testid="control-bar"
              >
                <ControlBar
                  seekBar={
                    <SeekBar
                      duration={duration}
                      currentTime={currentTime}
                      bufferedEnd={bufferedEnd}
                      previewUrl={screen ? null : url}
                      onSeek={seekTo}
                      onStep={stepBy}
                    />
                  }
                  isPlaying={isPlaying}
                  currentTime={currentTime}
                  duration={duration}
                  volume={volume}
                  muted={muted}
                  rate={rate}
                  hasNext={continuation.nextItem !== null}
                  continuation={{ autoPlayNext: props.autoPlayNext, autoPlayMode: props.autoPlayMode }}
                  onRestart={() => seekTo(0)}
                  onTogglePlay={togglePlayPause}
                  onNext={() => void openNext()}
                  onVolumeChange={changeVolume}
                  onToggleMute={toggleMute}
                  onCycleContinuation={props.onCyclePlaybackMode}
                  onCycleRate={cyclePlaybackRate}
                  onAddBookmark={addBookmark}
                  onToggleTheater={() => setTheaterMode((on) => !on)}
                  onToggleFullscreen={toggleFullscreen}
                />
              </div>
              {continuation.countdown !== null && continuation.countdownItem && (
                <CountdownOverlay seconds={continuation.countdown} next={continuation.countdownItem} onCancel={continuation.cancelCountdown} />
              )}
            </div>
            <BookmarkStrip bookmarks={bookmarks.list} onJump={jumpToBookmark} onDelete={bookmarks.remove} />
            <PlayerInfoPanel
              video={video}
              playlists={props.playlists}
              onRename={props.onRename}
              prepareRename={prepareRename}
              onUpdateRating={props.onUpdateRating}
              onRemoveTag={props.onRemoveTag}
              onOpenTagEditor={props.onOpenTagEditor}
              onAddToPlaylist={props.onAddToPlaylist}
              onRemoveFromPlaylist={props.onRemoveFromPlaylist}
              onRelink={props.onRelink}
              thumbnailButton={video.mediaType !== 'audio' && <ThumbnailButton generating={picker.generating} onClick={() => void picker.start()} />}
            />
          </div>
          <aside className={theaterMode ? 'w-full' : 'max-w-[420px] min-w-[300px] flex-[1_1_320px]'}>
            <RelatedList related={continuation.related} theaterMode={theaterMode} onOpen={(item) => void openRelated(item)} />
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
      {frameMenu && <FrameMenu at={frameMenu} onClose={() => setFrameMenu(null)} onCopyFrame={copyFrameToClipboard} onAddBookmark={addBookmark} />}
    </section>
  );
}

/**
 * On opening an item without a duration or (for a video) a resolution, and with ffmpeg usable, the
 * core probes the file again; the library is reloaded only when that changed something.
 */
function useMetadataRefresh(video: Video, onRefreshed: () => void) {
  const latest = useRef({ video, onRefreshed });
  latest.current = { video, onRefreshed };
  useEffect(() => {
    const opened = latest.current.video;
    const incomplete = opened.duration === 0 || (!opened.resolution && opened.mediaType !== 'audio');
    const ffmpegPath = usableFfmpegPath();
    if (!incomplete || ffmpegPath === undefined) return;
    let current = true;
    commands.refreshVideoMetadata(opened.id, ffmpegPath).then(
      ([duration, resolution]) => {
        if (current && (duration !== opened.duration || resolution !== opened.resolution)) latest.current.onRefreshed();
      },
      (error) => console.warn('[VideoPlayer] refresh_video_metadata failed:', error),
    );
    return () => {
      current = false;
    };
  }, [video.id]);
}
