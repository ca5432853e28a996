import { Link, MonitorPlay, TriangleAlert } from 'lucide-react';
import type { ReactNode } from 'react';
import * as commands from '../lib/commands';
import { reportFailure } from '../lib/message-box';
import type { Video } from '../lib/records';
import { codecVariants, fileTypeOf, type FailureScreen } from './media-failure';

interface FailureScreensProps {
  screen: FailureScreen;
  video: Video;
  detectedCodec: string | null;
  externalPlayerPath: string;
  onRelink: (videoId: string) => void;
  onOpenSettings: () => void;
}

/** The screen that takes the media element's place when the item cannot be played. */
export function FailureScreens({
  screen,
  video,
  detectedCodec,
  externalPlayerPath,
  onRelink,
  onOpenSettings,
}: FailureScreensProps) {
  if (screen === 'missing-file') return <MissingFileScreen video={video} onRelink={onRelink} />;
  if (screen === 'codec') {
    return (
      <CodecScreen
        video={video}
        detectedCodec={detectedCodec}
        externalPlayerPath={externalPlayerPath}
        onOpenSettings={onOpenSettings}
      />
    );
  }
  return (
    <Frame tone="warning" testId="load-error-screen">
      <p className="text-sm">Failed to load video</p>
      <p className="max-w-sm text-xs break-all opacity-60">{video.videoUrl}</p>
    </Frame>
  );
}

function Frame({ tone, testId, children }: { tone: 'danger' | 'warning'; testId: string; children: ReactNode }) {
  return (
    // The lower padding keeps the texts clear of the control bar that lies over the box's foot.
    <div
      className="absolute inset-0 flex flex-col items-center justify-center-safe gap-3 overflow-auto px-6 pt-6 pb-24 text-center text-text-secondary"
      data-testid={testId}
    >
      <div className="flex h-16 w-16 shrink-0 items-center justify-center rounded-full bg-surface">
        <TriangleAlert size={32} className={tone === 'danger' ? 'text-red-500' : 'text-yellow-400'} />
      </div>
      {children}
    </div>
  );
}

const Title = ({ children }: { children: ReactNode }) => (
  <p className="text-sm font-medium text-text-primary" data-testid="failure-title">
    {children}
  </p>
);

const Explanation = ({ children }: { children: ReactNode }) => (
  <p className="max-w-md text-xs opacity-70">{children}</p>
);

function MissingFileScreen({ video, onRelink }: { video: Video; onRelink: (videoId: string) => void }) {
  return (
    <Frame tone="danger" testId="missing-file-screen">
      <Title>ファイルが見つかりません</Title>
      <Explanation>
        元のファイルが移動・リネーム・削除された可能性があります。
        <br />
        下のボタンから現在の場所を指定して再連携してください。
      </Explanation>
      <p className="max-w-md font-mono text-xs break-all opacity-50">{video.videoUrl}</p>
      <button
        type="button"
        className="flex items-center gap-2 rounded-lg bg-accent px-4 py-2 text-sm text-white hover:bg-accent-hover"
        onClick={() => onRelink(video.id)}
      >
        <Link size={16} />
        ファイルを再連携する
      </button>
    </Frame>
  );
}

// Each flag that holds adds its title and explanation. The remedies name this platform's GStreamer
// packages, which decode what the web view plays.
const libav = <strong>gstreamer1.0-libav</strong>;

function variantTexts(type: string, detectedCodec: string | null, flags: ReturnType<typeof codecVariants>) {
  const texts: { title: string; explanation: ReactNode }[] = [];
  if (flags.windowsMedia) {
    texts.push({
      title: 'WMA / WMV (Windows Media) が再生できません',
      explanation: (
        <>
          このファイルは Windows Media 形式です。
          <br />
          再生には GStreamer の 「{libav}」 パッケージが必要です。
        </>
      ),
    });
  }
  if (flags.aac) {
    texts.push({
      title: 'AAC が再生できません',
      explanation: (
        <>
          このファイルは AAC 形式です。通常はそのまま再生できますが、 お使いの環境では再生できません。
          <br />
          GStreamer の 「{libav}」 パッケージが無いか、一時的に不調な可能性があります。
        </>
      ),
    });
  }
  if (flags.hevc) {
    texts.push({
      title: 'HEVC (H.265) — お使いの環境で未対応のコーデックです',
      explanation: (
        <>
          このファイルは HEVC (H.265) コーデックです。
          <br />
          HEVC のデコーダー（<strong className="text-yellow-400">gstreamer1.0-libav</strong>
          ）をインストールしてください。
        </>
      ),
    });
  }
  if (flags.other) {
    texts.push({
      title: `.${type || '?'} 形式が再生できません`,
      explanation: (
        <>
          この形式はこのアプリの再生機能 (WebKitGTK / GStreamer) に対応していません。
          {detectedCodec && (
            <>
              {' 検出コーデック: '}
              <span className="font-mono">{detectedCodec}</span>
            </>
          )}
        </>
      ),
    });
  }
  return texts;
}

function CodecScreen({
  video,
  detectedCodec,
  externalPlayerPath,
  onOpenSettings,
}: Pick<FailureScreensProps, 'video' | 'detectedCodec' | 'externalPlayerPath' | 'onOpenSettings'>) {
  const flags = codecVariants(video.videoUrl, detectedCodec);
  const texts = variantTexts(fileTypeOf(video.videoUrl), detectedCodec, flags);
  return (
    <Frame tone="warning" testId="codec-screen">
      <Title>コーデックエラー — {texts.map((text) => text.title).join(' / ')}</Title>
      {texts.map((text) => (
        <Explanation key={text.title}>{text.explanation}</Explanation>
      ))}
      {flags.hevc && (
        <p className="max-w-md rounded-lg bg-surface px-3 py-2 text-xs">
          Debian の <strong>gstreamer1.0-libav</strong> パッケージを apt で入れることで再生できる可能性があります。
        </p>
      )}
      <ExternalPlayerButton video={video} externalPlayerPath={externalPlayerPath} onOpenSettings={onOpenSettings} />
      <p className="max-w-md text-xs opacity-60">
        ※ これまで再生可能だったファイルが急に再生されなくなった場合は、 <strong>アプリやPC を再起動</strong>{' '}
        してみてください。
        <br />
        GStreamer のメディア再生機能が一時的に不調なことがあります。
      </p>
    </Frame>
  );
}

function ExternalPlayerButton({
  video,
  externalPlayerPath,
  onOpenSettings,
}: Pick<FailureScreensProps, 'video' | 'externalPlayerPath' | 'onOpenSettings'>) {
  const playerPath = externalPlayerPath.trim();
  if (playerPath) {
    const open = () =>
      commands.openWithExternalPlayer(playerPath, video.videoUrl).catch((error: unknown) => {
        reportFailure('外部プレーヤーの起動に失敗しました', error, {
          log: '[VideoPlayer] open_with_external_player failed:',
        });
      });
    return (
      <button
        type="button"
        className="flex items-center gap-2 rounded-lg bg-white/10 px-4 py-2 text-sm text-text-primary hover:bg-white/20"
        onClick={() => void open()}
      >
        <MonitorPlay size={16} className="text-accent" />
        外部プレーヤーで開く
      </button>
    );
  }
  return (
    <button
      type="button"
      className="flex items-center gap-2 rounded-lg px-3 py-1.5 text-xs hover:bg-white/10"
      onClick={onOpenSettings}
    >
      <MonitorPlay size={14} />
      外部プレーヤー（VLC等）を設定する
    </button>
  );
}
