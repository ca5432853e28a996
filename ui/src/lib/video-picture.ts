// Whether a video element has a picture. WebKitGTK can report a 0×0 picture at loadedmetadata, and
// even once it holds enough data, for a video it then shows: the size is certain only once frames
// have been shown. So a video counts as having no picture (sound only, or a codec the web view
// cannot draw) only after a second of it has played, or the whole of it, still without one.

/** Seconds of playback without a picture after which a video is taken to have none. */
export const pictureWaitSeconds = 1;

export type PictureVerdict = 'picture' | 'none' | 'unsure';

/** Just the parts of a video element the verdict reads. */
export type PictureSource = Pick<HTMLVideoElement, 'videoWidth' | 'videoHeight' | 'played' | 'ended'>;

/** Seconds of the media that have been played (not skipped by seeking). */
export function playedSeconds(element: Pick<HTMLMediaElement, 'played'>): number {
  let total = 0;
  for (let at = 0; at < element.played.length; at++) total += element.played.end(at) - element.played.start(at);
  return total;
}

export function pictureVerdict(element: PictureSource): PictureVerdict {
  if (element.videoWidth > 0 && element.videoHeight > 0) return 'picture';
  if (element.ended || playedSeconds(element) >= pictureWaitSeconds) return 'none';
  return 'unsure';
}

const watchedEvents = ['resize', 'loadeddata', 'timeupdate', 'ended', 'error'] as const;

/**
 * For a video element whose metadata has loaded: whether it has a picture. When the size is not
 * yet known the element plays, muted, until it shows a picture or has played long enough without
 * one; it is paused again before the answer. An element that refuses to play has none.
 */
export function waitForPicture(element: HTMLVideoElement): Promise<boolean> {
  const known = pictureVerdict(element);
  if (known !== 'unsure') return Promise.resolve(known === 'picture');
  return new Promise<boolean>((resolve) => {
    let settled = false;
    // Pausing rejects a play() still pending: that late rejection finds the answer given.
    const settle = () => {
      if (settled) return;
      settled = true;
      for (const name of watchedEvents) element.removeEventListener(name, check);
      element.pause();
      resolve(pictureVerdict(element) === 'picture');
    };
    const check = () => {
      if (element.error || pictureVerdict(element) !== 'unsure') settle();
    };
    for (const name of watchedEvents) element.addEventListener(name, check);
    element.muted = true;
    element.play().catch(settle);
  });
}
