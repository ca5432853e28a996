// The settings dialog: every change is stored and takes effect at once; there is no apply step.
// Each card reads and changes its settings with useSetting, so a setting shown here is its entry
// of storageKeys and its card.

import { FolderOpen, Info, Settings, ShieldCheck } from 'lucide-react';
import type { ReactNode } from 'react';
import { quadThumbnailSwitch } from '../lib/settings';
import { useSetting } from '../lib/use-setting';
import type { Exchange } from '../state/use-exchange';
import type { Settings as SettingsState } from '../state/use-settings';
import { ButtonCard, CloseButton, Segmented, SettingCard, Switch } from './controls';
import { ExchangeCards } from './ExchangeCards';
import { ToolPathCard } from './ToolPathCard';
import { layers } from '../lib/layers';
import { ModalFrame } from '../lib/ModalFrame';

export interface SettingsModalProps {
  settings: Pick<
    SettingsState,
    | 'toolPathsExpanded'
    | 'toggleToolPaths'
    | 'ffmpegPath'
    | 'ffmpegCheck'
    | 'changeFfmpegPath'
    | 'externalPlayerPath'
    | 'externalPlayerCheck'
    | 'changeExternalPlayerPath'
    | 'openAppDataFolder'
    | 'openPrivacyPolicy'
    | 'openAbout'
    | 'closeSettings'
  >;
  exchange: Pick<Exchange, 'lastExportAt' | 'exportTags' | 'importTags' | 'exportLibrary' | 'chooseImport'>;
}

const autoPlayModes = [
  { value: 'repeat', label: 'リピート' },
  { value: 'sequential', label: '表示順' },
  { value: 'random', label: 'ランダム' },
] as const;

const qualities = [
  { value: 'low', label: 'LOW', detail: '320×180' },
  { value: 'mid', label: 'MID', detail: '480×272' },
  { value: 'high', label: 'HIGH', detail: '640×360' },
] as const;

function Section({ children }: { children: ReactNode }) {
  return <section className="grid grid-cols-1 gap-3 md:grid-cols-2">{children}</section>;
}

function SwitchRow(props: { children: ReactNode }) {
  return <div className="flex items-start justify-between gap-4">{props.children}</div>;
}

/** The continuation switch and its mode, which the player and the audio bar share. */
function ContinuationCard() {
  const [autoPlayNext, setAutoPlayNext] = useSetting('autoPlayNext');
  const [autoPlayMode, setAutoPlayMode] = useSetting('autoPlayMode');
  return (
    <SettingCard title="次のメディアを自動再生">
      <SwitchRow>
        <p className="text-xs leading-relaxed text-text-secondary">
          現在の動画/曲が終了した時に、次のメディアを自動的に再生します
        </p>
        <Switch on={autoPlayNext} label="次のメディアを自動再生" onToggle={() => setAutoPlayNext(!autoPlayNext)} />
      </SwitchRow>
      {autoPlayNext && (
        <Segmented label="自動再生のモード" options={autoPlayModes} value={autoPlayMode} onChoose={setAutoPlayMode} />
      )}
    </SettingCard>
  );
}

function HoverPreviewCard() {
  const [showHoverPreview, setShowHoverPreview] = useSetting('showHoverPreview');
  return (
    <SettingCard title="ホバー時に詳細を表示">
      <SwitchRow>
        <p className="text-xs leading-relaxed text-text-secondary">
          一覧で動画にカーソルを合わせた際、タイトルとタグを表示します
        </p>
        <Switch
          on={showHoverPreview}
          label="ホバー時に詳細を表示"
          onToggle={() => setShowHoverPreview(!showHoverPreview)}
        />
      </SwitchRow>
    </SettingCard>
  );
}

function QuadThumbnailCard() {
  const [useQuadThumbnail, setUseQuadThumbnail] = useSetting('useQuadThumbnail');
  const on = quadThumbnailSwitch(useQuadThumbnail);
  return (
    <SettingCard title="四分割サムネイル">
      <SwitchRow>
        <div className="space-y-0.5 text-xs leading-relaxed">
          <p className="text-text-secondary">OFFにすると、単一フレームのサムネイルで取り込みます</p>
          <p className="text-yellow-500">※ 動画の時間が短すぎる場合、生成できないことがあります</p>
        </div>
        <Switch on={on} label="四分割サムネイル" onToggle={() => setUseQuadThumbnail(!on)} />
      </SwitchRow>
    </SettingCard>
  );
}

function ThumbnailQualityCard() {
  const [thumbnailQuality, setThumbnailQuality] = useSetting('thumbnailQuality');
  return (
    <SettingCard
      title="サムネイル解像度"
      lines={
        <>
          <p>取り込み時のサムネイル解像度を指定します</p>
          <p>（既存サムネには影響しません）</p>
        </>
      }
    >
      <Segmented label="サムネイル解像度" options={qualities} value={thumbnailQuality} onChoose={setThumbnailQuality} />
    </SettingCard>
  );
}

export function SettingsModal({ settings, exchange }: SettingsModalProps) {
  return (
    <ModalFrame
      layer={layers.settings}
      onBackdropClick={settings.closeSettings}
      role="dialog"
      aria-label="設定"
      className="dialog-enter dialog-scroll flex max-h-[90vh] w-full max-w-3xl flex-col gap-5 overflow-y-auto rounded-xl bg-surface p-6 text-text-primary shadow-2xl"
    >
      <header className="flex items-center gap-2">
        <Settings size={20} className="text-accent" />
        <h2 className="text-lg font-semibold">設定</h2>
        <CloseButton onClose={settings.closeSettings} />
      </header>

      <Section>
        <ContinuationCard />
        <HoverPreviewCard />
        <QuadThumbnailCard />
        <ThumbnailQualityCard />
      </Section>

      <Section>
        <ToolPathCard
          expanded={settings.toolPathsExpanded}
          onToggle={settings.toggleToolPaths}
          ffmpeg={{ path: settings.ffmpegPath, check: settings.ffmpegCheck, onChange: settings.changeFfmpegPath }}
          externalPlayer={{
            path: settings.externalPlayerPath,
            check: settings.externalPlayerCheck,
            onChange: settings.changeExternalPlayerPath,
          }}
        />
      </Section>

      <Section>
        <ExchangeCards
          lastExportAt={exchange.lastExportAt}
          onExportTags={() => void exchange.exportTags()}
          onImportTags={() => void exchange.importTags()}
          onExportLibrary={() => void exchange.exportLibrary()}
          onImportLibrary={() => void exchange.chooseImport()}
        />
        <ButtonCard
          icon={<FolderOpen size={20} />}
          title="アプリデータフォルダを開く"
          line="設定・データベース・サムネイル画像が保存されているフォルダを開きます"
          onClick={settings.openAppDataFolder}
        />
        <ButtonCard
          icon={<ShieldCheck size={20} />}
          title="プライバシーポリシー"
          line="取り扱い情報の方針 (完全ローカル動作)"
          onClick={settings.openPrivacyPolicy}
        />
        <ButtonCard
          icon={<Info size={20} />}
          title="About / オープンソースライセンス"
          line="アプリ情報と使用ライブラリのライセンス一覧"
          onClick={() => void settings.openAbout()}
        />
      </Section>
    </ModalFrame>
  );
}
