import { describe, expect, it } from 'vitest';
import { StandInVideo } from './stand-in-video.test-util';
import { pictureVerdict, waitForPicture } from './video-picture';

describe('whether a video has a picture', () => {
  it.each([
    [{ videoWidth: 320, videoHeight: 240 }, 'picture'],
    [{}, 'unsure'],
    [{ playedUpTo: 0.6 }, 'unsure'],
    [{ playedUpTo: 1 }, 'none'],
    [{ ended: true, playedUpTo: 0.4 }, 'none'],
    [{ videoWidth: 320, playedUpTo: 2 }, 'none'],
  ])('%j: %s', (state, verdict) => {
    expect(pictureVerdict(Object.assign(new StandInVideo(), state).asElement())).toBe(verdict);
  });

  it('answers at once, without playing, when the size is already there', async () => {
    const video = Object.assign(new StandInVideo(), { videoWidth: 320, videoHeight: 240 });
    expect(await waitForPicture(video.asElement())).toBe(true);
    expect(video.plays).toBe(0);
  });

  // The fault this guards against: a size of 0 at the metadata of a video the web view then shows.
  it.each<[string, (video: StandInVideo) => void, boolean]>([
    ['a picture that appears once it plays', (v) => v.advance('resize', { videoWidth: 320, videoHeight: 240 }), true],
    [
      'a picture that appears with the first frame',
      (v) => v.advance('timeupdate', { videoWidth: 320, videoHeight: 240, playedUpTo: 0.04 }),
      true,
    ],
    ['a second played without one', (v) => v.advance('timeupdate', { playedUpTo: 1.05 }), false],
    ['a short clip that ends without one', (v) => v.advance('ended', { ended: true, playedUpTo: 0.5 }), false],
    ['a decoding error', (v) => v.advance('error', { error: { code: 3 } as MediaError }), false],
  ])('plays a video without a size muted until it knows: %s', async (_, playOut, expected) => {
    const video = new StandInVideo();
    const answer = waitForPicture(video.asElement());
    expect([video.plays, video.muted]).toEqual([1, true]);
    video.advance('timeupdate', { playedUpTo: 0.5 });
    playOut(video);
    expect(await answer).toBe(expected);
    expect(video.paused).toBe(true);
  });

  it('takes a video that refuses to play for one without a picture', async () => {
    expect(await waitForPicture(new StandInVideo(true).asElement())).toBe(false);
  });
});
