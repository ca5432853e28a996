/**
 * A video element whose loading and playback a test plays out by hand (jsdom plays no media):
 * `advance` changes what the element reports and fires the event.
 */
export class StandInVideo extends EventTarget {
  videoWidth = 0;
  videoHeight = 0;
  ended = false;
  error: MediaError | null = null;
  muted = false;
  paused = true;
  preload = '';
  crossOrigin: string | null = null;
  src = '';
  onloadedmetadata: ((event: Event) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  playedUpTo = 0;
  plays = 0;
  constructor(private readonly refusePlay = false) {
    super();
  }
  get played() {
    const end = this.playedUpTo;
    return { length: end > 0 ? 1 : 0, start: () => 0, end: () => end };
  }
  play(): Promise<void> {
    this.plays++;
    if (this.refusePlay) return Promise.reject(new Error('NotAllowedError'));
    this.paused = false;
    return Promise.resolve();
  }
  pause(): void {
    this.paused = true;
  }
  removeAttribute(name: string): void {
    if (name === 'src') this.src = '';
  }
  load(): void {}
  remove(): void {}
  advance(event: string, change: Partial<StandInVideo> = {}): void {
    Object.assign(this, change);
    if (event === 'loadedmetadata') this.onloadedmetadata?.(new Event(event));
    this.dispatchEvent(new Event(event));
  }
  asElement(): HTMLVideoElement {
    return this as unknown as HTMLVideoElement;
  }
}
